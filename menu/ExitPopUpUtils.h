// The way out of the menu: the first back press after installation offers the exit dialog, which
// leads to quitting, back to the menu, or a rate prompt that opens the store page and quits a
// moment later; from then on the back key on the main panel quits at once. "hasRated" records that
// the exit dialog has been offered, whatever the player chose. On the desktop the back key closes
// an open dialog of the flow as its cancel button does (KEEP PLAYING, NOT NOW) and never quits
// from one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class MainDialog;

class ExitPopUpUtils : public engine::Component {
public:
    // The exit dialog shown on the first back press.
    MainDialog* pauseDialogRate = nullptr;
    // The rate prompt.
    MainDialog* rateDialog = nullptr;

    // Seconds between opening the store page and quitting.
    static constexpr float kQuitDelayAfterMarket = 0.1f;

    // The main panel's back key: where the platform cancels dialogs by it, closes an open
    // dialog of the flow; otherwise ShowExitPopUps.
    void BackKey();
    void ShowExitPopUps();
    // Whether a dialog of the flow is open (shown and not on its way out).
    bool DialogOpen() const;
    // Buttons of the dialogs.
    void ExipApp();
    void ShowAndExitDismiss();
    void DismissShowRate();
    void ShowMarket();

private:
    engine::Routine QuitAfterMarket();
};
