// The controls: the swipes that turn and flip the player piece and drop it, the quarter-turn
// renumbering of slots, and the finish of a flip.

#include <cmath>
#include <utility>

#include "audio/AudioManager.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "board/SwipeClassifier.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Controls: swipes, turns, flips, the drop and the renumbering of slots.

void SpawnController::OnFingerSwipe(const engine::Finger& finger) {
    if (isStopped || !canRotate) return;
    // The tutorial card is modal: the swipe or key that closes it must not also move the piece.
    if (Screen().TutorialShown()) return;
    switch (ClassifySwipe(finger.swipeDelta)) {
        case SwipeDirection::Down:
            if (!removingAllStack) DropPlayerPiece();
            break;
        case SwipeDirection::Left:
            RotatePlayerObjects(+1.0f);
            break;
        case SwipeDirection::Right:
            RotatePlayerObjects(-1.0f);
            break;
        case SwipeDirection::Up:
            FlipPlayerObjects(finger);
            break;
        case SwipeDirection::None:
            break;
    }
}

void SpawnController::RotatePlayerObjects(float direction) {
    if (!canRotate) return;
    canRotate = false;
    if (AudioManager* audio = Audio()) audio->PlayLineSwipe();
    const float add = direction * 90.0f;
    // fmod keeps the sign of the dividend: the value stays within (-360, 360).
    currentRotation = std::fmod(currentRotation + add, 360.0f);
    ShiftIndexesBy(direction);
    // A positive turn about the up axis carries the cell of slot s onto slot s + 1; seen through
    // the camera (which looks along +Z) it moves the front of the piece to the left, the way a
    // left swipe goes.
    engine::Tweens::RotateAround(currentPlayerStepContainer, kUp, add, 0.1f).OnComplete([this] {
        StartCoroutine(ResetRotation());
    });
}

engine::Routine SpawnController::ResetRotation() {
    co_await engine::EndOfFrame{};
    canRotate = true;
}

void SpawnController::ShiftIndexesBy(float angle) {
    const int m = static_cast<int>(angle);
    for (GameObject* line : rotatingPlayerClones) ShiftArray(LineOf(line)->linePieces, m);
}

void SpawnController::ShiftIndexes(float angle) {
    const int m = static_cast<int>(angle / 90.0f);
    for (GameObject* line : rotatingPlayerClones) ShiftArray(LineOf(line)->linePieces, m);
}

void SpawnController::ShiftArray(std::span<GameObject*> array, int m) {
    const int length = static_cast<int>(array.size());
    if (length == 0) return;
    ReverseArray(array, 0, length - 1);
    m = m % length;
    if (m < 0) m += length;
    ReverseArray(array, 0, m - 1);
    ReverseArray(array, m, length - 1);
}

void SpawnController::ReverseArray(std::span<GameObject*> array, int i, int j) {
    while (i < j) {
        std::swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
        if (GameObject* a = array[static_cast<std::size_t>(i)]) Rename(a, "::", i);
        if (GameObject* b = array[static_cast<std::size_t>(j)]) Rename(b, "::", j);
        ++i;
        --j;
    }
}

FlipAxis SpawnController::FlipAxisForYaw(float yaw) {
    if (yaw <= 45.0f || yaw > 315.0f) return FlipAxis::Left;
    if (yaw <= 135.0f) return FlipAxis::Back;
    if (yaw <= 225.0f) return FlipAxis::Right;
    return FlipAxis::Forward;
}

glm::vec3 SpawnController::FlipAxisDirection(FlipAxis axis) {
    switch (axis) {
        case FlipAxis::Left:
            return {-1.0f, 0.0f, 0.0f};
        case FlipAxis::Back:
            return {0.0f, 0.0f, -1.0f};
        case FlipAxis::Right:
            return {1.0f, 0.0f, 0.0f};
        case FlipAxis::Forward:
            return {0.0f, 0.0f, 1.0f};
    }
    return {-1.0f, 0.0f, 0.0f};
}

void SpawnController::FlipPlayerObjects(const engine::Finger& /*finger*/) {
    if (!canRotate) return;
    canRotate = false;
    if (AudioManager* audio = Audio()) audio->PlayLineSwipe();
    const int n = static_cast<int>(rotatingPlayerClones.size());
    flipCentre_ = glm::vec3(
        0.0f, playerPiecesPosition + playerPiecesSpawnPosition + n * pieceHeight * 0.5f, 0.0f);
    // The container's horizontal axis that points most nearly along the world's -x now.
    const FlipAxis named = FlipAxisForYaw(gameWorldContainer->eulerAngles().y);
    flipAxis_ = FlipAxisDirection(named);
    const bool acrossX = named == FlipAxis::Back || named == FlipAxis::Forward;
    flipPending_ = 0;
    for (GameObject* line : rotatingPlayerClones) {
        auto& slots = LineOf(line)->linePieces;
        // A half turn about a z-ward axis mirrors x (0 <-> 3, 1 <-> 2); about an x-ward axis it
        // mirrors z (0 <-> 1, 2 <-> 3).
        for (int k = 0; k < 2; ++k) {
            const int a = acrossX ? k : 2 * k;
            const int b = acrossX ? 3 - k : 2 * k + 1;
            std::swap(slots[static_cast<std::size_t>(a)], slots[static_cast<std::size_t>(b)]);
            if (slots[static_cast<std::size_t>(a)])
                Rename(slots[static_cast<std::size_t>(a)], "::", a);
            if (slots[static_cast<std::size_t>(b)])
                Rename(slots[static_cast<std::size_t>(b)], "::", b);
        }
        ++flipPending_;
        // The axis is turned into a world direction afresh in every step: the world keeps
        // turning while the flip runs.
        engine::Tweens::Value(line, 0.0f, -180.0f, 0.11f)
            .OnUpdate([this, line, previous = 0.0f](float value) mutable {
                line->RotateAround(flipCentre_, gameWorldContainer->TransformDirection(flipAxis_),
                                   value - previous);
                previous = value;
            })
            .OnComplete([this, line] { FinishLineFlip(line); });
    }
    // The marker's turn outlasts the lines' and may overlap the next flip, so it keeps its own
    // copy of the axis and centre.
    engine::Tweens::Value(playerLimits, 0.0f, -180.0f, 0.13f)
        .OnUpdate(
            [this, axis = flipAxis_, centre = flipCentre_, previous = 0.0f](float value) mutable {
                playerLimits->RotateAround(centre, gameWorldContainer->TransformDirection(axis),
                                           value - previous);
                previous = value;
            })
        .OnComplete([this] {
            engine::Tweens::Move(playerLimits, playerLimitsStartPosition, 0.11f).OnComplete([this] {
                playerLimits->SetLocalRotation(kNoRotation);
            });
        });
}

void SpawnController::FinishLineFlip(GameObject* line) {
    // The half turn about the centre leaves the lines one pitch high.
    glm::vec3 p = line->position();
    p.y -= pieceHeight;
    line->SetPosition(p);
    const bool arch = theme == ThemeTypes::ARCH;
    const int quarterTurns = static_cast<int>(currentRotation / 90.0f);
    auto& slots = LineOf(line)->linePieces;
    for (int s = 0; s < NO_PIECES; ++s) {
        GameObject* cube = slots[static_cast<std::size_t>(s)];
        if (!cube) continue;
        // Upright again, relative to the player container, without moving.
        cube->SetParent(currentPlayerStepContainer, true);
        cube->SetLocalRotation(kNoRotation);
        cube->SetParent(line, true);
        if (arch) {
            // An arch cube takes the turn its new cell has in the container's frame (the cell's
            // tower slot less the container's quarter turns), exactly as if it had been built
            // there. The yaw left over from the half turn would be a quarter turn off: the half
            // turn mirrors the cube, and an upright arch cannot show a mirror image.
            const int local = ((s - quarterTurns) % NO_PIECES + NO_PIECES) % NO_PIECES;
            cube->Rotate(kUp, static_cast<float>(local) * 90.0f, engine::Space::Self);
        }
    }
    if (--flipPending_ <= 0) {
        // The half turn reversed the vertical order of the lines: the list is lowest first again.
        ReverseArray(rotatingPlayerClones, 0, static_cast<int>(rotatingPlayerClones.size()) - 1);
        StartCoroutine(ResetRotation());
    }
}

void SpawnController::DropPlayerPiece() {
    FallingLineSets* set = NewSet();
    for (GameObject* line : rotatingPlayerClones) {
        set->AddLine(LineOf(line));
        line->SetParent(gameWorldContainer, true);
    }
    set->isFalling = true;
    set->isPlayerSet = true;
    fallingLines.push_back(set);
    CalculateStackTops(*set);
    rotatingPlayerClones.clear();
    ++drops;
    SpawnPlayerSteps();
}
