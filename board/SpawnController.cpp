// The life cycle of the board controller: construction with its storage reserved up front,
// scene start, the per-frame loop, the keyboard hook-up and pausing. The rest of the class
// lives beside it in SpawnController*.cpp, one file per concern: the tower lines, the player
// piece, the controls, the falling sets, removal and scoring, levels, game over and restart,
// the mode rules, and the records with the bookkeeping check.

#include "board/SpawnController.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "board/SpawnControllerInternal.h"
#include "board/SpawnControllerType.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"

using engine::GameObject;
using namespace spawn_controller_internal;

SpawnController::SpawnController() {
    spawnedNextClones.reserve(16);
    spawnedClones.reserve(kMaxLines);
    spawnedPiecesClones.reserve(kMaxPieces);
    rotatingPlayerClones.reserve(8);
    fallingLines.reserve(kMaxLines);
    setStore_.reserve(kMaxLines);
    freeSets_.reserve(kMaxLines);
    for (int i = 0; i < kPrebuiltSets; ++i) {
        setStore_.push_back(std::make_unique<FallingLineSets>());
        freeSets_.push_back(setStore_.back().get());
    }
    batchStore_.reserve(64);
    freeBatches_.reserve(64);
    for (int i = 0; i < kPrebuiltBatches; ++i) {
        batchStore_.push_back(std::make_unique<RemovalBatch>());
        batchStore_.back()->lines.reserve(kMaxLines);
        freeBatches_.push_back(batchStore_.back().get());
    }
    completedLines_.reserve(kMaxLines);
    removedIndexes_.reserve(kMaxLines);
    linesToDestroy_.reserve(kMaxLines);
    pendingMoved_.reserve(kMaxLines);
    releasedRows_.reserve(kMaxLines);
    releasedSpawns_.reserve(kMaxLines);
    clearCollection_.reserve(kMaxLines);
}

SpawnController::~SpawnController() = default;

// ---------------------------------------------------------------------------------------------
// Scene start, the frame, keys and pausing.

void SpawnController::Start() {
    StartLevel();
}

void SpawnController::OnEnable() {
    swipeSubscription_ =
        engine::Input::SubscribeSwipe([this](const engine::Finger& f) { OnFingerSwipe(f); });
}

void SpawnController::OnDisable() {
    engine::Input::UnsubscribeSwipe(swipeSubscription_);
    swipeSubscription_ = 0;
}

void SpawnController::StartLevel() {
    startLastIncreaseScore_ = lastIncreaseScore;
    startRemainingTime_ = timeChallengeremainingTime;
    playerLimitsStartPosition = playerLimits->position();
    if (AudioManager* audio = Audio()) audio->PlayGameMusic();
    topSpawnedPiecesYPosition = bottomPositionStart + pieceHeight * (startStepsCount - 1);
    riseSpeed = startRiseSpeed;
    colorHandler.emplace();
    FastSpawnClones();
    SpawnPlayerSteps();
    SetLevel(1, LevelCause::NewGame);
    SetScore(0);
    Rules().Start(*this);
    Emit(&BoardEvents::OnGameStart);
}

void SpawnController::SetScore(int score) {
    state_.score = score;
    Emit(&BoardEvents::OnScoreChange, score);
}

void SpawnController::SetLevel(int level, LevelCause cause) {
    state_.level = level;
    Emit(&BoardEvents::OnLevelChange, level, cause);
}

void SpawnController::AddListener(BoardEvents* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SpawnController::RemoveListener(BoardEvents* listener) {
    std::erase(listeners_, listener);
}

void SpawnController::Update() {
    UpdateKeys();
    if (isStopped) return;
    if (removingAllStack) return;
    completedLines_.clear();
    if (!fallingLines.empty()) {
        // The count is read again before every pass; no set joins or leaves the list meanwhile.
        for (int i = 0; i < static_cast<int>(fallingLines.size()); ++i)
            UpdateFallingSet(i, completedLines_);
        std::erase_if(fallingLines, [this](FallingLineSets* set) {
            if (set->isFalling) return false;
            FreeSet(set);
            return true;
        });
        if (!completedLines_.empty()) StartLinesRemoval(completedLines_, true);
    }
    MoveStepsUp();
}

void SpawnController::UpdateKeys() {
    // The pause key pauses and resumes a running game as the back key does; it does nothing
    // once the game is over.
    // The tutorial card and the cards over the pause card are modal: the pause key waits until
    // they have gone.
    const bool pauseKey = engine::Input::GetPauseKeyDown() && !isEnding && !gameOver &&
                          !Screen().TutorialShown() && !Screen().CardOverPause();
    const bool back = engine::Input::GetBackKeyDown() || pauseKey;
    if (isEnding && (engine::Input::GetPointerUp() || back)) {
        StopCoroutine(gameOverRoutine_);
        gameOverRoutine_ = {};
        ShowGameOverUi();
    } else if (back) {
        if (gameOver) {
            if (!Screen().ResultsHeld()) Screen().LoadMainMenu();
        } else {
            // The screen toggles its pause card first; the board then pauses or resumes itself,
            // which tells the screen's pause or resume once more in this frame.
            const bool wasStopped = isStopped;
            Screen().checkQuit();
            if (wasStopped) {
                unpauseApp();
            } else {
                pauseApp();
            }
        }
    }
    if (!stopRotation)
        gameWorldContainer->Rotate(kUp, rotationSpeed * engine::Time::deltaTime,
                                   engine::Space::Self);
}

void SpawnController::TryPauseApp() {
    if (!isEnding && !gameOver && !isStopped) pauseApp();
}

void SpawnController::pauseApp() {
    stopRotation = true;
    isStopped = true;
    Emit(&BoardEvents::OnPause, true);
}

void SpawnController::unpauseApp() {
    isStopped = false;
    stopRotation = false;
    Emit(&BoardEvents::OnPause, false);
}

// The reported state is not looked at: a game interrupted by the platform comes back paused.
void SpawnController::OnApplicationPause(bool /*paused*/) {
    if (!gameOver && !isStopped) pauseApp();
}
