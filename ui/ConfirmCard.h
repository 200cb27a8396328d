// A question the player answers before something that cannot be taken back ("LEAVE THIS RUN?"):
// a title, a line under it, the safe answer as the main button (first, so the keys' focus starts
// on it and a stray Return keeps what there is) and the other as a quiet one under it. The safe
// answer, the back key and Esc all close the card (onClose); the other answer calls onConfirm.
#pragma once

#include <functional>

#include "engine/ui/UI.h"
#include "ui/ModalCard.h"

class ConfirmCard : public ModalCard {
public:
    struct Wording {
        const char* title;
        const char* body;
        const char* stay;
        const char* confirm;
    };
    // Builds the card, hidden, under `parent`, with this component on `parent`.
    static ConfirmCard* Build(engine::GameObject* parent, int focusLayer, const Wording& wording);

    // The confirming answer; the card is hidden (without onClose) before it is called.
    std::function<void()> onConfirm;

    engine::UIButton* stayButton = nullptr;
    engine::UIButton* confirmButton = nullptr;
};
