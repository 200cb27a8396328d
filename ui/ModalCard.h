// The shared part of a card that sits over a screen until the player closes it: a full-window
// shade that dims what is under it and catches the pointer, a white card on it with a focus scope
// above the screen's own, and the back key, which it takes while it is open (Esc or a pad's B
// closes it as its cancel button does). The key is given back only in the frame after the card
// closed, so the press that closed it reaches nothing under it. A card can be covered by another
// card it opened (its shade hidden, the back key kept) and shown again when that one is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ModalCard : public engine::Component {
public:
    void Open();
    // Closes the card as the player does (its cancel button, the back key), then onClose.
    void Close();
    // Takes the card away without onClose (the screen under it is going).
    void Hide();
    // Shown, not covered.
    bool IsOpen() const { return shade && shade->activeSelf(); }
    // Shown or covered by a card it opened.
    bool IsUp() const { return IsOpen() || covered_; }

    // After the player closed the card.
    std::function<void()> onClose;

    engine::GameObject* shade = nullptr;
    engine::GameObject* card = nullptr;

protected:
    // Makes the shade under `parent` and the card of `size` on it, hidden. `focusLayer` puts the
    // card's focus scope above the screen's own.
    void BuildFrame(engine::GameObject* parent, const char* name, glm::vec2 size, int focusLayer);
    // Hides the card, keeping the back key, while a card it opened is up; Uncover shows it again.
    void Cover();
    void Uncover();
    bool covered() const { return covered_; }
    // Called when the card opens, before it shows.
    virtual void OnOpening() {}

    void Update() override;
    void OnDestroy() override;

private:
    void HoldBackKey(bool hold);
    bool holdsBack_ = false;
    bool covered_ = false;
    std::uint64_t closedFrame_ = 0;
};
