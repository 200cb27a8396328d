// Game over and restart: the height that ends a game, the delay before the game-over screen,
// clearing the stack, the falling sets and the tower back into their pools, and starting the
// next game.

#include <algorithm>

#include "audio/AudioManager.h"
#include "board/BoardEvents.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "board/SpawnControllerType.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Game over, restart and clearing.

float SpawnController::GameOverHeight() const {
    return currentPlayerStepContainer->position().y + playerPiecesPosition - pieceHeight;
}

void SpawnController::CheckGameOver() {
    if (spawnedClones.empty()) return;
    if (spawnedClones.back()->position().y >= GameOverHeight()) {
        gameOver = true;
        isStopped = true;
        isEnding = true;
        gameOverRoutine_ = StartCoroutine(GameOverDelay());
        Emit(&BoardEvents::OnGameOver, "GAME OVER");
    }
}

engine::Routine SpawnController::GameOverDelay() {
    co_await engine::WaitForSeconds{5.0f};
    gameOverRoutine_ = {};
    ShowGameOverUi();
}

void SpawnController::ShowGameOverUi() {
    isEnding = false;
    currentPlayerStepContainer->SetActive(false);
    playerLimits->SetActive(false);
    nextStepContainer->SetActive(false);
    Emit(&BoardEvents::OnResults);
}

void SpawnController::ClearStack() {
    clearCollection_.clear();
    for (auto it = spawnedClones.rbegin(); it != spawnedClones.rend(); ++it) {
        GameLine* g = LineOf(*it);
        g->isRemoving = true;
        clearCollection_.push_back(g);
    }
    std::reverse(clearCollection_.begin(), clearCollection_.end());
    for (const FallingLineSets* set : fallingLines)
        for (GameLine* line : set->fallingLines) clearCollection_.push_back(line);
    if (!clearCollection_.empty()) StartLinesRemoval(clearCollection_, false);
}

// Gives every falling line and its pieces back to their pools and frees the sets.
void SpawnController::ReleaseFallingSets() {
    for (FallingLineSets* set : fallingLines) {
        for (GameLine* line : set->fallingLines) {
            ReleaseLine(line->gameObject());
            for (GameObject*& piece : line->linePieces) {
                if (!piece) continue;
                ReleasePiece(piece);
                piece = nullptr;
            }
        }
        set->fallingLines.clear();
        FreeSet(set);
    }
    fallingLines.clear();
}

// Gives every tower line and its pieces back to their pools and empties the tower.
void SpawnController::ReleaseTowerLines() {
    for (GameObject* object : spawnedClones) {
        for (GameObject*& piece : LineOf(object)->linePieces) {
            if (!piece) continue;
            ReleasePiece(piece);
            piece = nullptr;
        }
        ReleaseLine(object);
    }
    spawnedClones.clear();
}

void SpawnController::ClearAllElements() {
    ReleaseFallingSets();
    ReleaseTowerLines();
    lastIncreaseScore = Score() + AtLevel(lastIncreaseDelta, Level());
    // Removal batches made before this point refer to lines that are gone now.
    ++clearEpoch_;
}

void SpawnController::ClearLevel() {
    SetLevel(1, LevelCause::NewGame);
    SetScore(0);
    riseSpeed = startRiseSpeed;
    lastIncreaseScore = startLastIncreaseScore_;
    for (GameObject* piece : spawnedNextClones) NextPoolGamePiece.Return(piece);
    spawnedNextClones.clear();
    ReleaseTowerLines();
    ReleaseFallingSets();
    // What is left are the pieces of the player's current piece.
    for (GameObject* piece : spawnedPiecesClones) {
        piece->SetParent(nullptr, true);
        PoolGamePiece.Return(piece);
    }
    spawnedPiecesClones.clear();
    for (GameObject* object : rotatingPlayerClones) {
        LineOf(object)->linePieces.fill(nullptr);
        ReleaseLine(object);
    }
    rotatingPlayerClones.clear();
    // Pending removal batches belonged to the old board (their fades ended with the pieces).
    ++clearEpoch_;
    engine::Tweens::Cancel(gameObject());
}

void SpawnController::RestartLevel() {
    currentPlayerStepContainer->SetActive(true);
    nextStepContainer->SetActive(true);
    playerLimits->SetActive(true);
    // A restart during the game-over delay must not bring the game-over screen up later over
    // the new game.
    StopCoroutine(gameOverRoutine_);
    gameOverRoutine_ = {};
    isEnding = false;
    ClearLevel();
    removingAllStack = false;
    movedSteps = 0.0;
    FastSpawnClones();
    SpawnPlayerSteps();
    Emit(&BoardEvents::OnRestart);
    gameOver = false;
    isStopped = false;
    // A restart from the pause screen plays on with the world turning.
    stopRotation = false;
    // A new game of a mode with rules of its own starts them afresh: the last game's belong to
    // its last level.
    Rules().Restart(*this);
}

void SpawnController::ReplayClicked() {
    Emit(&BoardEvents::OnReplay);
    if (AudioManager* audio = Audio()) audio->RePlayGameMusic();
    // A new game is a fresh load of the scene the board plays in.
    engine::World::Get().LoadScene(engine::World::Get().activeScene());
}
