#include "services/MainDialog.h"

void MainDialog::Awake() { anim = gameObject()->GetComponent<engine::Animator>(); }

void MainDialog::ShowDialog() {
    if (dailogBG) dailogBG->SetActive(true);
    gameObject()->SetActive(true);
    if (anim) anim->SetTrigger("enter");
}

void MainDialog::DismissDialog() {
    if (dailogBG) dailogBG->SetActive(false);
    // The exit animation hides the dialog's own object when it ends.
    if (anim) {
        anim->SetTrigger("exit");
    } else {
        gameObject()->SetActive(false);
    }
}
