// Records, look-ups and names: the pooled falling sets and removal batches, tower look-ups,
// object names for inspection, and the debug check that all of the bookkeeping agrees.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Records, look-ups and names.

FallingLineSets* SpawnController::NewSet() {
    // Running out is not an error: the store grows by one, and the extra set joins the free list
    // when it is freed. Sets are held through unique_ptr, so pointers already handed out stay
    // valid when the vector moves its elements.
    if (freeSets_.empty()) {
        QLOG_WARN("board: more than %d falling sets at once", static_cast<int>(setStore_.size()));
        setStore_.push_back(std::make_unique<FallingLineSets>());
        return setStore_.back().get();
    }
    FallingLineSets* set = freeSets_.back();
    freeSets_.pop_back();
    return set;
}

void SpawnController::FreeSet(FallingLineSets* set) {
    // Resetting happens here and not in NewSet, so each set on the free list is ready for use. The
    // caller must already have dropped the set from fallingLines, and must not free it twice, or
    // two users would be given the same one.
    set->Reset();
    freeSets_.push_back(set);
}

SpawnController::RemovalBatch* SpawnController::NewBatch() {
    if (freeBatches_.empty()) {
        batchStore_.push_back(std::make_unique<RemovalBatch>());
        // Reserving for the largest possible batch means that filling it later does not allocate.
        batchStore_.back()->lines.reserve(kMaxLines);
        return batchStore_.back().get();
    }
    RemovalBatch* batch = freeBatches_.back();
    freeBatches_.pop_back();
    return batch;
}

void SpawnController::FreeBatch(RemovalBatch* batch) {
    // clear() keeps the vector's capacity, so the storage reserved in NewBatch survives reuse.
    batch->lines.clear();
    freeBatches_.push_back(batch);
}

// The index counts from the bottom of the tower. RemoveLines takes -1 to mean that the line has
// left the tower in a falling set.
int SpawnController::TowerIndexOf(const GameObject* line) const {
    auto it = std::find(spawnedClones.begin(), spawnedClones.end(), line);
    return it == spawnedClones.end() ? -1 : static_cast<int>(it - spawnedClones.begin());
}

void SpawnController::RemoveFromTower(const GameObject* line) {
    // A line that is not in the tower is ignored. Erasing moves each higher line down one index,
    // so indexes taken earlier no longer fit afterwards.
    RemoveFirst(spawnedClones, line);
}

void SpawnController::Rename(GameObject* object, const char* prefix, int number) {
    char buffer[kMaxNameLength + 1];
    // A longer result is cut at 15 characters plus the terminator, not written past the buffer.
    std::snprintf(buffer, sizeof buffer, "%s%d", prefix, number);
    object->SetName(buffer);
}

void SpawnController::Prefix(GameObject* object, const char* prefix) {
    const std::string& name = object->name();
    const std::size_t length = std::char_traits<char>::length(prefix);
    // A name that would not fit stays as it is and is not cut: 12 characters with a prefix of 3
    // just fit, 13 do not.
    if (name.size() + length > kMaxNameLength) return;
    // The new name is put together in a separate buffer because name refers to the object's own
    // string, which SetName replaces.
    char buffer[kMaxNameLength + 1];
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, name.c_str());
    object->SetName(buffer);
}

// ---------------------------------------------------------------------------------------------
// Debug check of the bookkeeping.

bool SpawnController::CheckInvariants(std::string* why) const {
    // The checks stop at the first failure and build on each other: null entries and duplicates
    // are ruled out first, so that the later steps can dereference lines and compare plain counts.
    char message[256];
    // The text is copied into the caller's string, so passing the local message buffer is fine. A
    // caller that wants only the verdict passes null.
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    constexpr float kTolerance = 2e-3f;
    const glm::quat worldRotation = gameWorldContainer->rotation();
    const glm::mat4 toContainer = glm::inverse(gameWorldContainer->localToWorldMatrix());
    const bool arch = theme == ThemeTypes::ARCH;

    // Every line the board lists, once: the tower, the falling sets and the player piece.
    struct Listed {
        const GameLine* line;
        int where;  // 0 tower, 1 falling set, 2 player piece
    };
    std::vector<Listed> lines;
    for (const GameObject* object : spawnedClones) lines.push_back({LineOf(object), 0});
    for (const FallingLineSets* set : fallingLines) {
        for (const GameLine* line : set->fallingLines) lines.push_back({line, 1});
        // RemoveLines frees an empty half when it splits a set, so a set without lines should not
        // be listed.
        if (set->fallingLines.empty()) return fail("a falling set has no lines");
    }
    for (const GameObject* object : rotatingPlayerClones) lines.push_back({LineOf(object), 2});
    std::vector<const GameLine*> sortedLines;
    sortedLines.reserve(lines.size());
    for (const Listed& entry : lines) {
        if (!entry.line) return fail("a listed line object has no GameLine");
        if (!entry.line->gameObject()->activeSelf()) return fail("a listed line is in its pool");
        sortedLines.push_back(entry.line);
    }
    // Sorting by address puts equal pointers side by side, which is the only place adjacent_find
    // looks.
    std::sort(sortedLines.begin(), sortedLines.end());
    if (std::adjacent_find(sortedLines.begin(), sortedLines.end()) != sortedLines.end())
        return fail("a line is listed twice");
    std::vector<const GameObject*> listedPieces(spawnedPiecesClones.begin(),
                                                spawnedPiecesClones.end());
    // The sorted order also serves the binary search for slotted pieces below.
    std::sort(listedPieces.begin(), listedPieces.end());
    if (std::adjacent_find(listedPieces.begin(), listedPieces.end()) != listedPieces.end())
        return fail("a piece is listed twice");

    // Every listed piece sits in exactly one slot of one listed line, as that line's child, and
    // every slot's piece is listed.
    std::size_t slotted = 0;
    for (const Listed& entry : lines) {
        const GameObject* lineObject = entry.line->gameObject();
        const int pieces = entry.line->PieceCount();
        // Catches a child left on the line after its slot was emptied, which the walk over the
        // slots cannot see.
        if (lineObject->childCount() != pieces) {
            std::snprintf(message, sizeof message, "line '%s' has %d children for %d pieces",
                          lineObject->name().c_str(), lineObject->childCount(), pieces);
            return fail(message);
        }
        // Only a tower line may have no pieces.
        if (entry.where != 0 && pieces == 0) return fail("a falling or player line is empty");
        slotted += static_cast<std::size_t>(pieces);
        for (int s = 0; s < NO_PIECES; ++s) {
            const GameObject* piece = entry.line->linePieces[static_cast<std::size_t>(s)];
            if (!piece) continue;
            if (piece->parent() != lineObject) return fail("a piece is not a child of its line");
            if (!piece->activeSelf()) return fail("a slotted piece is in its pool");
            if (!std::binary_search(listedPieces.begin(), listedPieces.end(), piece))
                return fail("a slotted piece is missing from spawnedPiecesClones");
        }
    }
    // With every slotted piece listed and no piece listed twice, equal counts mean each listed
    // piece is in exactly one slot.
    if (slotted != spawnedPiecesClones.size()) {
        std::snprintf(message, sizeof message, "%zu pieces listed, %zu in slots",
                      spawnedPiecesClones.size(), slotted);
        return fail(message);
    }

    // Pools: what is handed out is what the board lists.
    if (Pool.inUse() != static_cast<int>(lines.size())) {
        std::snprintf(message, sizeof message, "%d line clones in use, %zu lines listed",
                      Pool.inUse(), lines.size());
        return fail(message);
    }
    if (PoolGamePiece.inUse() != static_cast<int>(spawnedPiecesClones.size()))
        return fail("piece clones in use differ from spawnedPiecesClones");
    if (NextPoolGamePiece.inUse() != static_cast<int>(spawnedNextClones.size()))
        return fail("preview clones in use differ from spawnedNextClones");
    // The counter is raised by RemoveLinesSequence and lowered by DestroyEffectSequence, next to
    // the pool calls themselves.
    if (DestroyEffectPool.inUse() != activeEffects_)
        return fail("effect clones in use differ from the running effects");

    // Geometry: tower lines one pitch apart, the floor one pitch below the bottom line, and every
    // piece at its line's height in the cell its slot names (turned as that cell's pieces are).
    for (std::size_t t = 1; t < spawnedClones.size(); ++t) {
        const float step = spawnedClones[t]->position().y - spawnedClones[t - 1]->position().y;
        if (std::abs(step - pieceHeight) > kTolerance) {
            std::snprintf(message, sizeof message, "tower lines %zu and %zu are %.4f apart", t - 1,
                          t, static_cast<double>(step));
            return fail(message);
        }
    }
    if (!spawnedClones.empty()) {
        const float bottom = spawnedClones.front()->position().y;
        // The floor gets a wider margin than the lines: with a pitch of 1 and the bottom line at
        // 5, anything from 3.99 to 4.01 passes.
        if (std::abs(FloorHeight() + pieceHeight - bottom) > 1e-2f) {
            std::snprintf(message, sizeof message, "floor %.4f is not one pitch below bottom %.4f",
                          static_cast<double>(FloorHeight()), static_cast<double>(bottom));
            return fail(message);
        }
    }
    for (const FallingLineSets* set : fallingLines) {
        for (std::size_t k = 1; k < set->fallingLines.size(); ++k) {
            const float step = set->fallingLines[k]->gameObject()->position().y -
                               set->fallingLines[k - 1]->gameObject()->position().y;
            if (std::abs(step - pieceHeight) > kTolerance)
                return fail("the lines of a falling set are not one pitch apart");
        }
    }
    for (const Listed& entry : lines) {
        // A player piece is only in its cells while it rests.
        if (entry.where == 2 && !canRotate) continue;
        const GameObject* lineObject = entry.line->gameObject();
        const float height = lineObject->position().y;
        for (int s = 0; s < NO_PIECES; ++s) {
            const GameObject* piece = entry.line->linePieces[static_cast<std::size_t>(s)];
            if (!piece) continue;
            // Going back into the container's space takes out the tower's current turn, so x and z
            // can be compared with the fixed cell table. The height is compared with the line's
            // world height, which holds as long as the container adds no height of its own.
            const glm::vec3 cell = glm::vec3(toContainer * glm::vec4(piece->position(), 1.0f));
            const glm::vec3& want = gameStepSpownPositions[static_cast<std::size_t>(s)];
            if (std::abs(cell.y - height) > kTolerance || std::abs(cell.x - want.x) > kTolerance ||
                std::abs(cell.z - want.z) > kTolerance) {
                std::snprintf(message, sizeof message,
                              "piece '%s' of slot %d sits at (%.3f, %.3f, %.3f), line at %.3f",
                              piece->name().c_str(), s, static_cast<double>(cell.x),
                              static_cast<double>(cell.y), static_cast<double>(cell.z),
                              static_cast<double>(height));
                return fail(message);
            }
            // An arch piece shows its cell's turn; a square one is upright at some quarter turn.
            const glm::quat relative = glm::inverse(worldRotation) * piece->rotation();
            bool upright = false;
            for (int k = 0; k < NO_PIECES && !upright; ++k) {
                if (arch && k != s) continue;
                const glm::quat expected =
                    glm::angleAxis(glm::radians(static_cast<float>(k) * 90.0f), kUp);
                // A quaternion and its negative are the same rotation, hence the absolute value.
                // The dot product is the cosine of half the angle between the two, so 0.9999
                // allows about 1.6 degrees.
                upright = std::abs(glm::dot(relative, expected)) > 0.9999f;
            }
            if (!upright) {
                std::snprintf(message, sizeof message, "piece '%s' of slot %d is turned wrongly",
                              piece->name().c_str(), s);
                return fail(message);
            }
        }
    }

    // Neither rule holds in reverse: a paused game is stopped without being over, and after
    // ShowGameOverUi the game is over but no longer ending.
    if (gameOver && !isStopped) return fail("the game is over but not stopped");
    if (isEnding && !gameOver) return fail("ending without game over");
    return true;
}
