// The falling sets: the stack tops a falling set will land on, the per-frame falling step, and
// the merge of a landed set into the tower.

#include "audio/AudioManager.h"
#include "board/BoardEvents.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Falling sets: stack tops, the falling-set step and the merge.

void SpawnController::CalculateStackTops(FallingLineSets& set) {
    set.bellowLineToStartCheck.fill(nullptr);
    set.aboveLineToStartCheck.fill(nullptr);
    std::array<int, NO_PIECES> stopIndex{};
    const int towerCount = static_cast<int>(spawnedClones.size());
    set.indexToCheck = -1;
    if (set.fallingLines.empty()) return;

    // Search start: the highest tower line strictly below the set's highest line.
    const float setTop = set.fallingLines.back()->gameObject()->position().y;
    int a = 0;
    for (int t = towerCount - 1; t >= 0; --t) {
        if (spawnedClones[static_cast<std::size_t>(t)]->position().y < setTop) {
            a = t;
            break;
        }
    }
    if (towerCount > 0) {
        int found = 0;
        for (int t = a; t >= 0 && found < NO_PIECES; --t) {
            const GameLine* g = LineOf(spawnedClones[static_cast<std::size_t>(t)]);
            for (int c = 0; c < NO_PIECES; ++c) {
                GameObject* piece = g->linePieces[static_cast<std::size_t>(c)];
                if (piece && !set.bellowLineToStartCheck[static_cast<std::size_t>(c)]) {
                    set.bellowLineToStartCheck[static_cast<std::size_t>(c)] = piece;
                    stopIndex[static_cast<std::size_t>(c)] = t + 1;
                    ++found;
                }
            }
        }
    }

    // The deciding column: the smallest gap between a column's lowest set piece and its support.
    // Only a strictly smaller gap replaces the best, so ties go to the lower line, then the
    // lower column.
    const float floor = FloorHeight();
    std::array<bool, NO_PIECES> recorded{};
    bool haveBest = false;
    float best = 0.0f;
    int counted = 0;
    for (int k = 0; k < static_cast<int>(set.fallingLines.size()); ++k) {
        const GameLine* g = set.fallingLines[static_cast<std::size_t>(k)];
        for (int c = 0; c < NO_PIECES; ++c) {
            const std::size_t ci = static_cast<std::size_t>(c);
            GameObject* piece = g->linePieces[ci];
            if (!piece || recorded[ci]) continue;
            const GameObject* support = set.bellowLineToStartCheck[ci];
            const float gap = piece->position().y - (support ? support->position().y : floor);
            recorded[ci] = true;
            set.aboveLineToStartCheck[ci] = piece;
            if (!haveBest || best > gap) {
                set.lineStopIndex = stopIndex[ci];
                set.fallingLineStopIndex = k;
                set.indexToCheck = c;
                best = gap;
                haveBest = true;
            }
            ++counted;
        }
        if (counted == NO_PIECES) break;
    }
}

void SpawnController::UpdateFallingSet(int i, std::vector<GameLine*>& completed) {
    FallingLineSets& s = *fallingLines[static_cast<std::size_t>(i)];
    if (s.indexToCheck < 0) CalculateStackTops(s);
    const int c = s.indexToCheck;
    // Every line of a set holds a piece, so a column is always found; a set that broke that rule
    // stays where it is rather than read an empty slot.
    if (c < 0) return;
    const float top = s.aboveLineToStartCheck[static_cast<std::size_t>(c)]->position().y;
    const GameObject* support = s.bellowLineToStartCheck[static_cast<std::size_t>(c)];
    const float bottom = support ? support->position().y : FloorHeight();
    float d = dropSpeed * engine::Time::deltaTime;
    bool landed = false;
    if (top - d < bottom + pieceHeight) {
        // The deciding piece ends exactly one pitch above its support.
        s.isFalling = false;
        d = top - bottom - pieceHeight;
        landed = true;
    }
    for (GameLine* line : s.fallingLines) {
        GameObject* object = line->gameObject();
        glm::vec3 p = object->position();
        p.y -= d;
        object->SetPosition(p);
    }
    if (!landed) return;
    MergeFallingSet(s, completed);
    const int count = static_cast<int>(fallingLines.size());
    for (int j = i + 1; j < count; ++j)
        CalculateStackTops(*fallingLines[static_cast<std::size_t>(j)]);
    for (int j = i - 1; j >= 0; --j) CalculateStackTops(*fallingLines[static_cast<std::size_t>(j)]);
}

void SpawnController::MergeFallingSet(FallingLineSets& s, std::vector<GameLine*>& completed) {
    if (AudioManager* audio = Audio()) audio->PlayLineLand();
    const int o = s.lineStopIndex - s.fallingLineStopIndex;
    const int setCount = static_cast<int>(s.fallingLines.size());
    ++landings;
    Emit(&BoardEvents::OnLanding, s, o);
    for (int r = o; r >= 0 && r < static_cast<int>(spawnedClones.size()) && r < setCount + o; ++r) {
        GameLine* source = s.fallingLines[static_cast<std::size_t>(r - o)];
        GameObject* targetObject = spawnedClones[static_cast<std::size_t>(r)];
        GameLine* target = LineOf(targetObject);
        for (int c = 0; c < NO_PIECES; ++c) {
            GameObject*& piece = source->linePieces[static_cast<std::size_t>(c)];
            if (!piece) continue;
            Prefix(piece, "===");
            piece->SetParent(targetObject, true);
            target->linePieces[static_cast<std::size_t>(c)] = piece;
            piece = nullptr;
        }
        if (target->PieceCount() == NO_PIECES && !target->isRemoving) {
            completed.push_back(target);
            target->isRemoving = true;
        }
        ReleaseLine(source->gameObject());
    }
    // The set's lines above the tower's top become new tower lines.
    const int towerCount = static_cast<int>(spawnedClones.size());
    const float base = towerCount > 0 ? spawnedClones.back()->position().y : FloorHeight();
    for (int n = 0; towerCount + n < setCount + o; ++n) {
        GameObject* line =
            s.fallingLines[static_cast<std::size_t>(towerCount - o + n)]->gameObject();
        line->SetParent(gameWorldContainer, true);
        line->SetLocalPosition(
            glm::vec3(0.0f, base + static_cast<float>(n + 1) * pieceHeight, 0.0f));
        Rename(line, "~~~~", towerCount + n);
        spawnedClones.push_back(line);
    }
}
