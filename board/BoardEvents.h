// What the board tells the world around it, and what it asks of the screen it plays on. The
// board owns the game's state (the tower, the score, the level, the countdown) and announces
// every change a screen shows or a service counts; it knows nothing of who listens. Every hook
// defaults to doing nothing, and the board plays the same with no listener and no screen.
#pragma once

class FallingLineSets;

// Why the level changed: a new game starts at level 1, the score passing its threshold steps
// it in most modes, and clearing every target steps it in the target mode.
enum class LevelCause { NewGame, Score, Targets };

struct BoardEvents {
    virtual ~BoardEvents() = default;
    // The first tower stands and the mode's rules have started: the game is on.
    virtual void OnGameStart() {}
    // A falling set touched down; towerIndex is the tower index its lowest line took.
    virtual void OnLanding(const FallingLineSets& /*set*/, int /*towerIndex*/) {}
    // A removal batch finished: how many lines it took away and the points it added.
    virtual void OnRemovalBatch(int /*lines*/, int /*scoreDelta*/) {}
    // The score was written (a new game writes 0).
    virtual void OnScoreChange(int /*score*/) {}
    virtual void OnLevelChange(int /*level*/, LevelCause /*cause*/) {}
    // The countdown began, and the seconds it now shows; added is what removed lines gave it.
    virtual void OnCountdownStart() {}
    virtual void OnTimeChange(int /*seconds*/) {}
    virtual void OnTimeAdded(int /*seconds*/) {}
    // A level's target in a slot with the bricks it asks for; count 0: the slot has none.
    virtual void OnTargetSet(int /*slot*/, int /*count*/) {}
    // A removed brick matched the slot's target; left 0 or less: the target is done.
    virtual void OnTargetHit(int /*slot*/, int /*left*/) {}
    // The game ended; endText is what is shown ("GAME OVER" or "TIME'S UP").
    virtual void OnGameOver(const char* /*endText*/) {}
    // The pause after the end is over (or was skipped): time for the results.
    virtual void OnResults() {}
    // A new game of the same mode starts in place.
    virtual void OnRestart() {}
    virtual void OnPause(bool /*paused*/) {}
    // A new game of the same mode in a fresh load of the scene is on its way.
    virtual void OnReplay() {}
};

// The screen over the board: the cards that take the input while they are up, and the way back
// to the menu. Without a screen nothing is in the way and the back key stays in the game.
struct BoardScreen {
    virtual ~BoardScreen() = default;
    // The first game's tutorial card is up: the board takes no swipe, key or pad press.
    virtual bool TutorialShown() const { return false; }
    virtual void hideTutorialImage() {}
    // A card over the pause card is up; the pause key waits until it has gone.
    virtual bool CardOverPause() const { return false; }
    // The results card is up and still holding its input.
    virtual bool ResultsHeld() const { return false; }
    // The back key: the pause card in or out (the board then pauses or resumes itself).
    virtual void checkQuit() {}
    virtual void LoadMainMenu() {}
};
