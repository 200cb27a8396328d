#include "audio/MenuButtonListener.h"

#include "audio/AudioManager.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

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
