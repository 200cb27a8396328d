/*
 * Hands the board's announcements to the HUD controller and fetches its answers to the board's
 * questions. It keeps no state but the reference hud_, so the controller must outlive it. Most
 * methods pass straight through; the few that decide something choose a material, show or hide a
 * target's counter, or pick between pausing and resuming.
 */
#include "hud/HudBoardLink.h"

#include "board/SpawnController.h"
#include "engine/render/Render.h"
#include "hud/ScoreController.h"

void HudBoardLink::OnGameStart() {
    // The fog follows the theme on the pieces' shared material.
    const SpawnController* board = hud_.spawnController;
    // One piece is enough, as the material is shared. With no pieces, or no renderer on the first,
    // the HUD keeps the material it had, and the theme is set all the same.
    if (board && !board->spawnedPiecesClones.empty()) {
        if (auto* renderer =
                board->spawnedPiecesClones.front()->GetComponent<engine::MeshRenderer>())
            hud_.SetCubesMaterial(renderer->material);
    }
    hud_.SetTheme();
}

void HudBoardLink::OnScoreChange(int score) {
    hud_.SetScore(score);
}

void HudBoardLink::OnLevelChange(int level, LevelCause /*cause*/) {
    hud_.SetLevel(level);
}

void HudBoardLink::OnCountdownStart() {
    hud_.ShowTimerText();
}

void HudBoardLink::OnTimeChange(int seconds) {
    hud_.UpdateTimer(seconds);
}

void HudBoardLink::OnTimeAdded(int seconds) {
    hud_.UpdateTimerAddAnimation(seconds);
}

void HudBoardLink::OnTargetSet(int slot, int count) {
    // A count of 0 marks an unused slot: it is hidden and its number left alone.
    hud_.ToggleBrickPickCount(slot, count > 0);
    if (count > 0) hud_.UpdateBrickPickCount(slot, count);
}

void HudBoardLink::OnTargetHit(int slot, int left) {
    hud_.UpdateBrickPickCount(slot, left);
    // The last hit writes the count first and then hides the slot.
    if (left <= 0) hud_.ToggleBrickPickCount(slot, false);
}

void HudBoardLink::OnGameOver(const char* endText) {
    hud_.ShowEnd(endText);
}

void HudBoardLink::OnResults() {
    hud_.ShowGameOver();
    hud_.TogglePauseButton(false);
}

void HudBoardLink::OnRestart() {
    // Undoes what OnResults did: the pause button comes back and the results go.
    hud_.TogglePauseButton(true);
    hud_.HideGameOver();
}

void HudBoardLink::OnPause(bool paused) {
    if (paused)
        hud_.pauseApp();
    else
        hud_.unPauseApp();
}

bool HudBoardLink::TutorialShown() const {
    return hud_.TutorialShown();
}

void HudBoardLink::hideTutorialImage() {
    hud_.hideTutorialImage();
}

bool HudBoardLink::CardOverPause() const {
    return hud_.CardOverPause();
}

bool HudBoardLink::ResultsHeld() const {
    return hud_.ResultsHeld();
}

void HudBoardLink::checkQuit() {
    hud_.checkQuit();
}

void HudBoardLink::LoadMainMenu() {
    hud_.LoadMainMenu();
}

// Resets only the share state; taking the results down is left to OnRestart.
void HudBoardLink::OnReplay() {
    hud_.ResetShare();
}
