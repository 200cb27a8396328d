// A modal dialog: its background object and its entry/exit animations ("enter", "exit").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

class MainDialog : public engine::Component {
public:
    // Background shown behind the dialog while it is open.
    engine::GameObject* dailogBG = nullptr;
    // The dialog's animation controller, taken from its own object on scene start.
    engine::Animator* anim = nullptr;

    virtual void ShowDialog();
    virtual void DismissDialog();

protected:
    void Awake() override;
};
