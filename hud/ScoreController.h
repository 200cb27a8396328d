// The HUD of the game scene: score and level with their read-outs, the new-level toast, the
// TIME TRIAL countdown and bonus text, the BRICK PICK counters, the large status text, the pause
// button, the sound toggle and the first-game tutorial picture. The board never writes a text
// itself: it announces what happened, and BoardLink() turns that into the operations here.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

class ConfirmCard;
class HudBoardLink;
class HowToPlayCard;
class SettingsCard;
class ThemeColorHandler;
class MainDialog;
class ShareUtils;
class SpawnController;

class ScoreController : public engine::Component {
public:
    ScoreController();
    ~ScoreController() override;

    engine::UIImage* pauseButton = nullptr;
    engine::GameObject* newLevelToast = nullptr;
    engine::UIText* newLevelToastText = nullptr;
    std::vector<engine::UIText*> brickPickCounts;
    engine::UIText* timerLabel = nullptr;
    engine::UIText* timerText = nullptr;
    engine::GameObject* tutorialImage = nullptr;
    // The card tutorialImage is the shade of; it tells the controls of the device in use.
    HowToPlayCard* howToPlay = nullptr;
    engine::MeshRenderer* bgRenderer = nullptr;
    engine::UIText* timeUpText = nullptr;
    engine::UIText* newLevelText = nullptr;
    engine::UIImage* toggleSoundImage = nullptr;
    // [0] sound on, [1] sound off: image asset paths.
    std::array<std::string, 2> soundImages{};
    std::vector<engine::GameObject*> gameOverItems;
    std::vector<engine::GameObject*> gameShareOverItems;
    engine::UIText* shareScoreText = nullptr;
    engine::UIText* gameOverShareTitleOutline = nullptr;
    engine::UIText* gameOverShareTitleShadow = nullptr;
    engine::UIImage* gameOverBg1 = nullptr;
    engine::UIImage* gameOverBg = nullptr;
    engine::UIText* gameOverScoreText = nullptr;
    engine::UIText* gameOverLevelText = nullptr;
    engine::UIText* gameOverBestText = nullptr;
    engine::GameObject* pauseContainer = nullptr;
    MainDialog* pauseDialog = nullptr;
    engine::GameObject* gameOverContainer = nullptr;
    engine::UIImage* pauseBgImage = nullptr;
    engine::UIText* scoreLabel = nullptr;
    engine::UIText* levelLabel = nullptr;
    engine::UIText* nextPieceLabel = nullptr;
    engine::UIText* scoreText = nullptr;
    engine::UIText* levelText = nullptr;
    // Small caption under the score: the mode's best so far, this game's score included.
    engine::UIText* bestText = nullptr;
    // Caption over the BRICK PICK counters, shown while any counter is.
    engine::UIText* brickPickLabel = nullptr;
    // The game-over card's NEW BEST badge and its line for a mode this game opened.
    engine::GameObject* gameOverNewBest = nullptr;
    engine::UIText* gameOverUnlockText = nullptr;

    // What the board announced to it: the board's listener and the screen it asks.
    HudBoardLink& BoardLink() { return *boardLink_; }

    // The score and level shown, as the board last announced them.
    int Score() const { return score; }
    void SetScore(int value);
    int Level() const { return level; }
    void SetLevel(int value);
    const std::shared_ptr<engine::Material>& CubesMaterial() const { return cubesMaterial; }
    void SetCubesMaterial(std::shared_ptr<engine::Material> material) {
        cubesMaterial = std::move(material);
    }

    // The best shown beside the score: the mode's stored best or this game's score if higher.
    int ShownBest() const;
    // The countdown's last seconds: the timer turns warm and pulses at each tick.
    static constexpr int kTimerWarnSeconds = 5;
    static bool TimerWarns(float secondsLeft) { return secondsLeft < kTimerWarnSeconds; }
    bool TimerWarning() const { return timerWarning_; }
    static constexpr engine::Color kTimerWarnColor{1.0f, 0.62f, 0.3f, 1.0f};

    void OnNewLevel(int newLevel);
    void ShowTimerText();
    void UpdateTimer(int seconds);
    void UpdateTimerAddAnimation(int seconds);
    void OnTimeUp();
    void OnGameOver();
    // The status at the end of play, which the results card repeats as its title; text is a
    // string that outlives the card.
    void ShowEnd(const char* text);
    void UpdateBrickPickCount(int indexer, int count);
    void ToggleBrickPickCount(int indexer, bool show);
    void TogglePauseButton(bool show);
    void ToogleSound();
    void CheckSetSoundIcon();
    void hideTutorialImage();
    // The tutorial card is up: the board takes no swipe, key or pad press meanwhile.
    bool TutorialShown() const;
    // The pause card's HOW TO PLAY: the card over the paused game; closing it brings the pause
    // card back.
    void ShowHowToPlayFromPause();
    // The cards the pause card opens over the paused game; closing either brings the pause card
    // back. Leaving (the question's LEAVE) goes to the menu.
    SettingsCard* settingsCard = nullptr;
    ConfirmCard* leaveRunCard = nullptr;
    void ShowSettingsFromPause();
    // The pause card's MENU: asks before the run is dropped.
    void AskLeaveRun();
    // The pause card's RESTART: a new game of the same mode, as the results card's REPLAY.
    void RestartFromPause();
    // A card over the pause card is up (settings, the controls it opened, the leave question):
    // the pause key waits until it has gone.
    bool CardOverPause() const;

    // Screens (game over, pause) and themes.
    void ShowGameOver();
    void pauseApp();
    void unPauseApp();
    void checkQuit();
    void LoadMainMenu();
    void HideGameOver();
    void ResetShare();
    void PrepareForScreenShot();
    void DoneScreenShot();
    // The game-over screen's share and leaderboard buttons.
    void ShareClicked();
    void LeaderBoardsClicked();
    void SetTheme();
    void StopTheme();
    // One step of the theme: the sky, the fog, the pause backdrop, and the inks that keep the
    // read-outs and the moving piece apart from that sky.
    void ApplyTheme(const std::array<engine::Color, 3>& colors);
    // The game-over card's band and title in the theme's strong shade (themesColors[0]).
    void TintResults();

    // Game time after the game-over card appears during which its buttons take no key, pad or
    // tap: the presses of the game's last moments (a drop key hit again and again) must not
    // choose for the player. The first button, REPLAY, has the focus when the hold ends.
    static constexpr float kResultsInputHold = 0.8f;
    // The card is up and still holding its input; the back key waits too.
    bool ResultsHeld() const { return resultsHeld_; }

    // Whether the last game-over save failed; the game-over screen then shows saveWarningText.
    bool saveFailed = false;
    engine::UIText* saveWarningText = nullptr;

    // The board of the same scene, for the screens' replay and resume controls.
    SpawnController* spawnController = nullptr;

    engine::UIText* textTimeAddText = nullptr;
    std::array<engine::Color, 3> themesColors{};

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowStatus(const char* text);
    void UpdateBest();
    // The status shown at the end of play, which the game-over card repeats as its title.
    const char* endTitle_ = nullptr;
    bool timerWarning_ = false;
    engine::Color timerColor_{};
    engine::Routine ThemeSequence();
    engine::RoutineHandle themeRoutine{};
    void HoldResultsInput(bool hold);
    engine::Routine ReleaseResultsInput();
    engine::RoutineHandle resultsHoldRoutine_{};
    bool resultsHeld_ = false;
    void OnTutorialClosed();
    void BackToPauseCard();
    // The pause screen covers the tutorial card while paused and brings it back on resume.
    bool tutorialUnderPause_ = false;
    bool tutorialOverPause_ = false;

    int score = 0;
    int level = 0;
    std::unique_ptr<HudBoardLink> boardLink_;
    ShareUtils* shareUtils = nullptr;
    std::unique_ptr<ThemeColorHandler> themeColorHandler;
    std::shared_ptr<engine::Material> cubesMaterial;
};
