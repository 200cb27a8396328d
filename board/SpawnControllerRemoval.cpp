// Removal and scoring: the batches of full lines that burst, their effect sequence, and the
// scoring, break-up and refalling of what lay above them.

#include <algorithm>
#include <climits>
#include <glm/gtc/quaternion.hpp>

#include "audio/AudioManager.h"
#include "board/BoardEvents.h"
#include "board/ColoredMesh.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "board/SpawnControllerType.h"
#include "effects/LineRemoveEffect.h"
#include "engine/core/World.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Removal and scoring.

void SpawnController::StartLinesRemoval(const std::vector<GameLine*>& linesToRemove,
                                        bool boardLines) {
    // The fade lasts as long as the wait in RemoveLinesSequence, so the pieces reach white as the
    // line bursts.
    for (GameLine* line : linesToRemove)
        for (GameObject* piece : line->linePieces)
            if (piece) MeshOf(piece)->FadeTo(engine::Color::White(), lineDestroyTime);
    RemovalBatch* batch = NewBatch();
    // The lines are copied because the routine reads them only after its wait, and by then the
    // caller may have refilled its vector, as ClearStack does with clearCollection_.
    batch->lines.assign(linesToRemove.begin(), linesToRemove.end());
    batch->boardLines = boardLines;
    // Remembers which board the lines belong to. If a batch is made at epoch 4 and a restart
    // raises it to 5, the batch is dropped when its wait ends.
    batch->epoch = clearEpoch_;
    StartCoroutine(RemoveLinesSequence(batch));
}

engine::Routine SpawnController::RemoveLinesSequence(RemovalBatch* batch) {
    co_await engine::WaitForSeconds{lineDestroyTime};
    // The board was cleared or restarted meanwhile: the lines of this batch went with it.
    if (batch->epoch != clearEpoch_) {
        // The line pointers must not be followed here: those lines went back to the pool and may
        // already be in use on the new board.
        FreeBatch(batch);
        co_return;
    }
    const glm::quat effectRotation = engine::EulerToQuat(glm::vec3(270.0f, 0.0f, 0.0f));
    for (GameLine* line : batch->lines) {
        // The positions have to be read now, because the removal below hands the lines back to the
        // pool.
        GameObject* effect = DestroyEffectPool.Get(line->gameObject()->position(), effectRotation);
        effect->SetActive(true);
        ++activeEffects_;
        if (AudioManager* audio = Audio()) audio->PlayLineRemove();
        StartCoroutine(DestroyEffectSequence(effect));
    }
    if (!batch->boardLines) {
        // Also raises clearEpoch_, so other batches still waiting are dropped when they wake. This
        // batch is past its own check.
        ClearAllElements();
        FastSpawnClones();
        // The fresh tower stands at its start height while the tower has risen movedSteps; the
        // floor must sit one pitch below the fresh bottom line, not movedSteps above it.
        lastBottomPositionStart = bottomPositionStart - movedSteps;
        removingAllStack = false;
    } else if (!removingAllStack) {
        // While a clear of the whole stack is pending, a normal batch only shows its bursts; its
        // lines are left for ClearAllElements.
        RemoveLines(batch->lines);
    }
    // Comes last because RemoveLines works on the batch's own vector, which this empties.
    FreeBatch(batch);
}

engine::Routine SpawnController::DestroyEffectSequence(GameObject* effect) {
    // An effect without the component still gets a duration, so it always finds its way back to
    // the pool.
    const LineRemoveEffect* burst = effect->GetComponent<LineRemoveEffect>();
    co_await engine::WaitForSeconds{burst ? burst->duration : LineRemoveEffect::kDefaultDuration};
    DestroyEffectPool.Return(effect);
    --activeEffects_;
}

// Works in phases: score and release the full lines, regroup the pieces above them into falling
// sets, then take the lines out of the tower. spawnedClones stays unchanged until the last phase,
// so the indexes noted at the start remain valid throughout.
void SpawnController::RemoveLines(const std::vector<GameLine*>& boardLines) {
    for (FallingLineSets* set : fallingLines) CalculateStackTops(*set);

    const ModeRules& rules = Rules();
    removedIndexes_.clear();
    linesToDestroy_.clear();
    pendingMoved_.clear();
    int pieceSum = 0;
    int scoreDelta = 0;

    for (GameLine* line : boardLines) {
        for (GameObject*& piece : line->linePieces) {
            if (!piece) continue;
            // The rules look at the piece, so they are asked before it returns to its pool.
            if (rules.PieceScores(*this, piece)) pieceSum += pieceScore;
            ReleasePiece(piece);
            piece = nullptr;
        }
        rules.LineRemoved(*this);
        GameObject* object = line->gameObject();
        const int t = TowerIndexOf(object);
        if (t >= 0) {
            // Keeps the indexes ascending and free of duplicates, as the search for runs below
            // needs: 5, 3, 4 is stored as 3, 4, 5. A line listed twice is released and scored
            // once.
            auto at = std::lower_bound(removedIndexes_.begin(), removedIndexes_.end(), t);
            if (at == removedIndexes_.end() || *at != t) {
                removedIndexes_.insert(at, t);
                ReleaseLine(object);
                // The running sum is never reset within a batch: n full lines score
                // 2 * n * (n + 1) pieces.
                SetScore(Score() + pieceSum);
                // With a pieceScore of 10 and two full lines of four scoring pieces, the sums are
                // 40 and 80, so the batch reports 120.
                scoreDelta += pieceSum;
            }
        } else {
            // Completed, then carried off in a falling set before its removal came.
            ReleaseLine(object);
            auto found =
                std::find_if(fallingLines.begin(), fallingLines.end(),
                             [line](const FallingLineSets* s) { return s->Contains(line); });
            if (found != fallingLines.end()) {
                FallingLineSets* old = *found;
                // The pointer was saved first because erasing invalidates the iterator.
                fallingLines.erase(found);
                // The set is split around the removed line: for lines A, B, C, D with C removed, k
                // is 2, leaving A and B below and D above. A line at either end leaves one half
                // empty, and that half is freed at once.
                const auto k = static_cast<std::size_t>(
                    std::find(old->fallingLines.begin(), old->fallingLines.end(), line) -
                    old->fallingLines.begin());
                FallingLineSets* below = NewSet();
                for (std::size_t j = 0; j < k; ++j) below->AddLine(old->fallingLines[j]);
                FallingLineSets* above = NewSet();
                for (std::size_t j = k + 1; j < old->fallingLines.size(); ++j)
                    above->AddLine(old->fallingLines[j]);
                for (FallingLineSets* half : {below, above}) {
                    if (half->fallingLines.empty()) {
                        FreeSet(half);
                        continue;
                    }
                    half->isFalling = true;
                    half->isPlayerSet = false;
                    fallingLines.push_back(half);
                }
                // Freed only after both halves are filled from its list; earlier, NewSet could
                // have handed this same set out as one of them.
                FreeSet(old);
            }
        }
    }
    rules.BatchRemoved(*this, static_cast<int>(boardLines.size()));

    // Release what lies above the removed lines, run by run of consecutive removed indexes.
    const int towerCount = static_cast<int>(spawnedClones.size());
    // Example: in a tower of 9 with 2, 3 and 6 removed, the first run ends at b = 3 with e = 6 and
    // releases rows 4 and 5; the second has b = 6 and e = 9 and releases 7 and 8. Rows 0 and 1
    // stay.
    std::size_t r = 0;
    while (r < removedIndexes_.size()) {
        std::size_t q = r;
        while (q + 1 < removedIndexes_.size() && removedIndexes_[q + 1] == removedIndexes_[q] + 1)
            ++q;
        const int b = removedIndexes_[q];
        const int e = q + 1 < removedIndexes_.size() ? removedIndexes_[q + 1] : towerCount;
        r = q + 1;
        // Happens only when the run reaches the top of the tower, since two separate runs have at
        // least one row between them.
        if (b + 1 >= e) continue;

        releasedRows_.clear();
        releasedSpawns_.clear();
        // pendingMoved_ collects over all runs, so this marks where the current run's share
        // begins. Without it, lines of an earlier run would be put into a second set.
        const std::size_t firstPending = pendingMoved_.size();
        for (int t = b + 1; t < e; ++t) {
            GameObject* object = spawnedClones[static_cast<std::size_t>(t)];
            GameLine* m = LineOf(object);
            // Such a line belongs to another batch that still points to it, so it must stay whole
            // and not be broken up or released.
            if (m->isRemoving) {
                pendingMoved_.push_back(m);
                continue;
            }
            for (int c = 0; c < NO_PIECES; ++c) {
                GameObject*& piece = m->linePieces[static_cast<std::size_t>(c)];
                if (!piece) continue;
                const int spawn = MeshOf(piece)->index;
                auto row = std::find_if(releasedRows_.begin(), releasedRows_.end(),
                                        [spawn, t](const ReleasedRow& rr) {
                                            return rr.spawn == spawn && rr.towerIndex == t;
                                        });
                if (row == releasedRows_.end()) {
                    if (std::find(releasedSpawns_.begin(), releasedSpawns_.end(), spawn) ==
                        releasedSpawns_.end())
                        releasedSpawns_.push_back(spawn);
                    // Rows are added from bottom to top, and the grouping below depends on that
                    // order. The slot number is kept, so each cube stays in its column.
                    releasedRows_.push_back(ReleasedRow{spawn, t, {}});
                    row = releasedRows_.end() - 1;
                }
                row->slots[static_cast<std::size_t>(c)] = piece;
                piece = nullptr;
            }
            // Only noted for now: the line's position is still needed for its replacement, and
            // releasing it is left to the end.
            linesToDestroy_.push_back(object);
        }
        // A completed line still waiting for its removal falls alone, pieces and mark kept.
        for (std::size_t k = firstPending; k < pendingMoved_.size(); ++k) {
            FallingLineSets* set = NewSet();
            set->isFalling = true;
            set->isPlayerSet = false;
            set->AddLine(pendingMoved_[k]);
            fallingLines.push_back(set);
        }
        // The cubes of one spawn in consecutive rows fall together as one rigid set.
        for (int spawn : releasedSpawns_) {
            FallingLineSets* current = nullptr;
            int previous = INT_MIN;
            for (const ReleasedRow& row : releasedRows_) {
                if (row.spawn != spawn) continue;
                // A gap in the rows starts a new set: cubes of one spawn in rows 4, 5 and 7 give
                // one set of 4 and 5 and another of 7.
                if (!current || row.towerIndex != previous + 1) {
                    if (current) {
                        current->isFalling = true;
                        fallingLines.push_back(current);
                    }
                    current = NewSet();
                    current->isPlayerSet = true;
                    // Stays false while the set is being filled; the check after the loop uses it
                    // to add the last set.
                    current->isFalling = false;
                }
                const glm::vec3 at =
                    spawnedClones[static_cast<std::size_t>(row.towerIndex)]->position();
                GameObject* line = Pool.Get(at, kNoRotation);
                line->SetParent(gameWorldContainer, false);
                line->SetLocalPosition(at);
                line->SetLocalRotation(kNoRotation);
                GameLine* g = LineOf(line);
                // Has to come before the slots are assigned, or it would wipe them again.
                ClearGameLine(g);
                g->linePieces = row.slots;
                for (GameObject* piece : row.slots)
                    if (piece) piece->SetParent(line, true);
                current->AddLine(g);
                previous = row.towerIndex;
            }
            if (current && !current->isFalling) {
                current->isFalling = true;
                fallingLines.push_back(current);
            }
        }
    }

    // Lines that were carried off in a falling set are not found here, which RemoveFirst accepts.
    for (GameLine* line : boardLines) RemoveFromTower(line->gameObject());
    for (GameObject* object : linesToDestroy_) {
        RemoveFromTower(object);
        ReleaseLine(object);
    }
    // These lines leave the tower without being released, because they now fall in sets of their
    // own and their batch is still to come.
    for (GameLine* line : pendingMoved_) RemoveFromTower(line->gameObject());
    CheckAddLines(&boardLines);
    for (FallingLineSets* set : fallingLines) CalculateStackTops(*set);

    linesRemoved += static_cast<int>(boardLines.size());
    ++batches;
    Emit(&BoardEvents::OnRemovalBatch, static_cast<int>(boardLines.size()), scoreDelta);
    // Runs last, so that the level check sees the new score and line count.
    IncreaseSpeed();
}
