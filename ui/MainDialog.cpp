#include "ui/MainDialog.h"

#include "engine/ui/UINavigation.h"

namespace {
void TakeFocus(engine::GameObject* object, bool take) {
    if (auto* scope = object->GetComponent<engine::UIFocusScope>()) scope->SetEnabled(take);
}
}  // namespace

void MainDialog::Awake() {
    anim = gameObject()->GetComponent<engine::Animator>();
}

void MainDialog::ShowDialog() {
    if (dailogBG) dailogBG->SetActive(true);
    gameObject()->SetActive(true);
    TakeFocus(gameObject(), true);
    if (anim) anim->SetTrigger("enter");
}

void MainDialog::DismissDialog() {
    // Starting the exit again would snap the dialog back and fade it once more.
    if (leaving()) return;
    if (dailogBG) dailogBG->SetActive(false);
    // The exit animation hides the dialog's own object when it ends.
    if (anim) {
        TakeFocus(gameObject(), false);
        anim->SetTrigger("exit");
    } else {
        gameObject()->SetActive(false);
    }
}

bool MainDialog::leaving() const {
    return anim && gameObject()->activeSelf() && anim->playing() && anim->current() == "exit";
}

bool MainDialog::open() const {
    return gameObject()->activeSelf() && !leaving();
}
