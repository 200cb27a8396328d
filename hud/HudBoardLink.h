// The HUD's side of the board: it shows what the board announces (score, level, countdown,
// targets, the end and the results) and answers what the board asks of the screen over it (the
// cards that hold the input, the way back to the menu). The HUD controller owns one;
// the scene adds it to its board.
#pragma once

#include "board/BoardEvents.h"

class ScoreController;

class HudBoardLink final : public BoardEvents, public BoardScreen {
public:
    explicit HudBoardLink(ScoreController& hud) : hud_(hud) {}

    void OnGameStart() override;
    void OnScoreChange(int score) override;
    void OnLevelChange(int level, LevelCause cause) override;
    void OnCountdownStart() override;
    void OnTimeChange(int seconds) override;
    void OnTimeAdded(int seconds) override;
    void OnTargetSet(int slot, int count) override;
    void OnTargetHit(int slot, int left) override;
    void OnGameOver(const char* endText) override;
    void OnResults() override;
    void OnRestart() override;
    void OnPause(bool paused) override;
    void OnReplay() override;

    bool TutorialShown() const override;
    void hideTutorialImage() override;
    bool CardOverPause() const override;
    bool ResultsHeld() const override;
    void checkQuit() override;
    void LoadMainMenu() override;

private:
    ScoreController& hud_;
};
