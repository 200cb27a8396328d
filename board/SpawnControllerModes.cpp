// The mode rules: the TIME TRIAL countdown and the BRICK PICK target colours and hits.

#include <algorithm>

#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "engine/core/Random.h"
#include "engine/render/Render.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Mode rules: the TIME TRIAL countdown and the BRICK PICK targets.

void SpawnController::StartCountdown() {
    // Stopping the stored routine first keeps a single countdown alive; two would share the same
    // counter and run it down at double speed.
    StopCoroutine(countdownRoutine_);
    countdownRoutine_ = StartCoroutine(TimeChallengeCountdown());
}

// One pass of the loop is one second. It ends either because something else has set gameOver, or
// by running out and ending the game itself.
engine::Routine SpawnController::TimeChallengeCountdown() {
    // From 20 the display shows 00:20 at once, 00:00 after 20 s, and time is up after 21 s.
    // While paused the count stands still.
    while (!gameOver) {
        // Zero still counts as a tick: with 1 left the display shows 1, then 0, the counter drops
        // to -1 and only the next pass takes the other branch.
        if (timeChallengeremainingTime >= 0) {
            if (!isStopped) {
                Emit(&BoardEvents::OnTimeChange, timeChallengeremainingTime);
                --timeChallengeremainingTime;
            }
            // The wait is outside the pause test, so a paused countdown still hands control back;
            // inside it, the loop would spin without end.
            co_await engine::WaitForSeconds{1.0f};
        } else {
            // The state is set before the event goes out, so listeners already see a finished
            // game. The routine's handle is kept because RestartLevel stops it.
            gameOver = true;
            isStopped = true;
            isEnding = true;
            gameOverRoutine_ = StartCoroutine(GameOverDelay());
            Emit(&BoardEvents::OnGameOver, "TIME'S UP");
            break;
        }
    }
    countdownRoutine_ = {};
}

void SpawnController::UpdateBrickPickColors() {
    const int level = Level();
    const int n = AtLevel(noBrickPicks, level);
    const auto [low, high] = AtLevel(noBrickPickCounts, level);
    // Each target of a level takes its colour out of the working copy: no two share one.
    std::array<engine::Color32, FallingPatterns::colorPatterns.size()> palette =
        FallingPatterns::colorPatterns;
    int paletteCount = static_cast<int>(palette.size());
    // Bounds the loop so that an index is valid in both containers, even when the level asks for
    // more targets.
    const int slots = std::min(static_cast<int>(brickPickShapes.size()),
                               static_cast<int>(brickPickColors.size()));
    for (int i = 0; i < slots; ++i) {
        GameObject* shape = brickPickShapes[static_cast<std::size_t>(i)];
        if (i < n) {
            const int k =
                engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
            const engine::Color colour = palette[static_cast<std::size_t>(k)].ToColor();
            for (int j = k; j + 1 < paletteCount; ++j)
                palette[static_cast<std::size_t>(j)] = palette[static_cast<std::size_t>(j + 1)];
            --paletteCount;
            const int count = engine::Random::Range(low, high);
            brickPickColors[static_cast<std::size_t>(i)].emplace(colour, count);
            shape->SetActive(true);
            if (ColoredMesh* mesh = MeshOf(shape)) {
                mesh->SetCubeColor(colour);
                mesh->UpdateColor();
            }
            Emit(&BoardEvents::OnTargetSet, i, count);
        } else {
            // A count of 0 reports the slot as unused, and the reset makes CheckBrickPick pass
            // over it, so nothing of an earlier level's target stays behind.
            Emit(&BoardEvents::OnTargetSet, i, 0);
            shape->SetActive(false);
            brickPickColors[static_cast<std::size_t>(i)].reset();
        }
    }
}

// Compares by initial colour, because StartLinesRemoval fades the pieces of a line to white before
// they go.
bool SpawnController::CheckBrickPick(GameObject* brkObj) {
    const engine::Color c = MeshOf(brkObj)->InitialColor();
    for (int i = 0; i < static_cast<int>(brickPickColors.size()); ++i) {
        auto& target = brickPickColors[static_cast<std::size_t>(i)];
        if (!target) continue;
        const engine::Color& t = target->brickPickColors;
        const float dr = t.r - c.r, dg = t.g - c.g, db = t.b - c.b, da = t.a - c.a;
        // The distance is squared, so the limit means 1e-5. A difference of 1/255 in one channel
        // already gives about 1.5e-5 here and counts as another colour.
        if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) continue;
        --target->brickPickCounts;
        // Must come before the reset, which destroys the count being reported; the last hit is
        // sent as 0.
        Emit(&BoardEvents::OnTargetHit, i, target->brickPickCounts);
        if (target->brickPickCounts <= 0) {
            target.reset();
            if (i < static_cast<int>(brickPickShapes.size()))
                brickPickShapes[static_cast<std::size_t>(i)]->SetActive(false);
        }
        return true;
    }
    return false;
}
