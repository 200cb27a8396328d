/*
 * Start wraps the button's existing press handler, so that handler still runs, before the click
 * sound; the new one captures this component, which must outlive its use.
 */
#include "audio/MenuButtonListener.h"

#include "audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

void MenuButtonListener::Start() {
    if (auto* button = gameObject()->GetComponent<engine::UIButton>()) {
        auto previous = button->onPointerDown;
        button->onPointerDown = [this, previous] {
            if (previous) previous();
            OnPointerDown();
        };
    }
}

void MenuButtonListener::OnPointerDown() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonClick();
}
