/*
 * Leads the menu's back key to quitting, either at once or by way of two dialogs. A stored flag
 * decides which, and the dialogs' buttons dismiss, switch to the rate prompt, or quit.
 */
#include "menu/ExitPopUpUtils.h"

#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "services/AppPlatform.h"
#include "ui/MainDialog.h"

namespace {
// Asks whether the object is active, unlike open(), which is already false for a dialog on its way
// out.
bool Shown(const MainDialog* dialog) {
    return dialog && dialog->gameObject()->activeSelf();
}
}  // namespace

bool ExitPopUpUtils::DialogOpen() const {
    return (pauseDialogRate && pauseDialogRate->open()) || (rateDialog && rateDialog->open());
}

void ExitPopUpUtils::BackKey() {
    if (DialogOpen() && AppPlatform::Current().BackKeyCancelsDialogs()) {
        ShowAndExitDismiss();
        return;
    }
    ShowExitPopUps();
}

void ExitPopUpUtils::ShowExitPopUps() {
    if (DataManager::HasRateFlag()) {
        ExipApp();
        return;
    }
    // Set before the dialog shows, so the offer counts however it ends, and the next call quits.
    DataManager::SetRateFlag(true);
    if (pauseDialogRate) pauseDialogRate->ShowDialog();
}

void ExitPopUpUtils::ExipApp() {
    AppPlatform::Current().Quit();
}

void ExitPopUpUtils::ShowAndExitDismiss() {
    if (Shown(pauseDialogRate)) pauseDialogRate->DismissDialog();
    if (Shown(rateDialog)) rateDialog->DismissDialog();
}

void ExitPopUpUtils::DismissShowRate() {
    if (pauseDialogRate) pauseDialogRate->DismissDialog();
    if (rateDialog) rateDialog->ShowDialog();
}

void ExitPopUpUtils::ShowMarket() {
    if (Shown(rateDialog)) rateDialog->DismissDialog();
    // The platform logs a failure; the player leaves either way.
    AppPlatform::Current().OpenStorePage(PackageId());
    StartCoroutine(QuitAfterMarket());
}

// A coroutine, so ShowMarket() returns at once and the quit follows 0.1 s later.
engine::Routine ExitPopUpUtils::QuitAfterMarket() {
    co_await engine::WaitForSeconds{kQuitDelayAfterMarket};
    ExipApp();
}
