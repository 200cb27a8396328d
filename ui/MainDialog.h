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
    // Closes the dialog. While its exit animation already plays this does nothing, so that a
    // second press finds the screen under the dialog (see open()).
    virtual void DismissDialog();

    // On its way out: the exit animation plays and the object is still shown.
    bool leaving() const;
    // Shown and not leaving: the dialog is the one a key or tap is meant for. A leaving dialog
    // takes no key focus either; the panel under it has it back at once.
    bool open() const;

protected:
    void Awake() override;
};
