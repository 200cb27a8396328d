// An observer of the board for tools that watch a game without a screen (the headless runner,
// the soak tests, the bot's reports). The board calls it when something a summary counts has
// happened; every hook defaults to doing nothing, and the board works the same without one.
#pragma once

class FallingLineSets;

struct BoardEvents {
    virtual ~BoardEvents() = default;
    // A falling set touched down; towerIndex is the tower index its lowest line took.
    virtual void OnLanding(const FallingLineSets& /*set*/, int /*towerIndex*/) {}
    // A removal batch finished: how many lines it took away and the points it added.
    virtual void OnRemovalBatch(int /*lines*/, int /*scoreDelta*/) {}
    virtual void OnLevelChange(int /*level*/) {}
    // The game ended; endText is what the HUD shows ("GAME OVER" or "TIME'S UP").
    virtual void OnGameOver(const char* /*endText*/) {}
};
