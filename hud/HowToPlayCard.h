// The HOW TO PLAY card: the controls of the device the player used last (keys, a pad, or swipes
// for touch and mouse) and the line that says how to close it. It follows a change of device
// while it is up, takes the back key while it is open (the back key closes it, as a tap or the
// press key does) and gives it back only in the frame after it closed, so the press that closed
// it reaches nothing under it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

class HowToPlayCard : public engine::Component {
public:
    static constexpr int kLines = 5;
    struct Wording {
        std::array<const char*, kLines> lines;
        // The dismiss line's start ("TAP TO"), followed by PLAY or BACK.
        const char* hint;
    };
    static const Wording& WordingFor(engine::InputDevice device);

    // Builds the card, hidden, as a full-window shade under `parent`, with this component on
    // `parent` (which stays active). `focusLayer` puts its focus scope above the screen's own.
    static HowToPlayCard* Build(engine::GameObject* parent, int focusLayer);

    // `toPlay`: closing the card starts play (its line says PLAY) rather than going back to the
    // screen under it (BACK).
    void Open(bool toPlay = true);
    // Closes the card as the player does, then onClose.
    void Close();
    // Takes the card away without onClose (the screen under it is going).
    void Hide();
    bool IsOpen() const { return shade && shade->activeSelf(); }

    // Called after the card has closed by the player's hand (tap, press key, back key).
    std::function<void()> onClose;

    engine::GameObject* shade = nullptr;
    std::array<engine::UIText*, kLines> lines{};
    engine::UIText* hint = nullptr;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void ShowWording(engine::InputDevice device);
    engine::InputDevice shown_ = engine::InputDevice::Pointer;
    bool toPlay_ = true;
    bool holdsBack_ = false;
    std::uint64_t closedFrame_ = 0;
};
