// The tower lines: taking a line and its pieces from the pools and building it, emptying and
// releasing lines, the starting tower, the refills from below after lines burst, and the steady
// rise with the floor height.

#include <cmath>

#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "board/SpawnControllerType.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// Lines: building, emptying, the starting tower, refills and the rise.

GameObject* SpawnController::TakeLineObject(float yPosition, GameObject* parent) {
    GameObject* line = Pool.Get(glm::vec3(0.0f, yPosition, 0.0f), kNoRotation);
    line->SetParent(parent, false);
    line->SetLocalPosition(glm::vec3(0.0f, yPosition, 0.0f));
    line->SetLocalRotation(kNoRotation);
    // A line clone may come back still carrying pieces of its last use: the clearing gives
    // back every piece it still names or holds, each once.
    ClearGameLine(LineOf(line));
    return line;
}

GameObject* SpawnController::CreateLine(float yPosition, GameObject* parent) {
    // Asked once per line in every mode, so the gradient stays in step with the tower.
    const engine::Color c = colorHandler->GetNextColor();
    GameObject* line = TakeLineObject(yPosition, parent);
    GameLine* g = LineOf(line);
    std::array<int, NO_PIECES> available = colIndexes;
    int availableCount = NO_PIECES;
    const bool arch = theme == ThemeTypes::ARCH;
    const ModeRules& rules = Rules();
    // Exactly three pieces: the one gap is equally likely in any slot.
    for (int n = 0; n < NO_PIECES - 1; ++n) {
        const int k = engine::Random::Range(0, availableCount);
        const int s = available[static_cast<std::size_t>(k)];
        for (int j = k; j + 1 < availableCount; ++j)
            available[static_cast<std::size_t>(j)] = available[static_cast<std::size_t>(j + 1)];
        --availableCount;
        ColoredMesh* mesh = PlacePiece(g, s, arch);
        rules.ColourTowerPiece(*mesh, c);
        mesh->UpdateColor();
        mesh->index = 0;
    }
    return line;
}

GameObject* SpawnController::CreateLine(float yPosition, GameObject* parent,
                                        std::span<const int> lineIndexes, int indexesOffset,
                                        engine::Color color) {
    GameObject* line = TakeLineObject(yPosition, parent);
    GameLine* g = LineOf(line);
    const bool arch = theme == ThemeTypes::ARCH;
    for (int e : lineIndexes) {
        const int s = ((indexesOffset + e) % NO_PIECES + NO_PIECES) % NO_PIECES;
        ColoredMesh* mesh = PlacePiece(g, s, arch);
        mesh->SetCubeColor(color);
        mesh->SetInitialColor(color);
        mesh->UpdateColor();
        mesh->index = currentSpawnIndex;
    }
    return line;
}

ColoredMesh* SpawnController::PlacePiece(GameLine* line, int slot, bool arch) {
    GameObject* lineObject = line->gameObject();
    GameObject* piece = PoolGamePiece.Get(glm::vec3(0.0f), kNoRotation);
    piece->SetParent(lineObject, false);
    piece->SetPosition(lineObject->position());
    piece->SetLocalPosition(gameStepSpownPositions[static_cast<std::size_t>(slot)]);
    if (arch) piece->Rotate(kUp, static_cast<float>(slot) * 90.0f, engine::Space::Self);
    spawnedPiecesClones.push_back(piece);
    line->linePieces[static_cast<std::size_t>(slot)] = piece;
    Rename(piece, "GAMELINE::", slot);
    return MeshOf(piece);
}

void SpawnController::ClearGameLine(GameLine* gameLine) {
    for (GameObject*& piece : gameLine->linePieces) {
        if (!piece) continue;
        RemoveFirst(spawnedPiecesClones, piece);
        PoolGamePiece.Return(piece);
        piece = nullptr;
    }
    // Every child of a line is a piece. Returning one detaches it, so take the first each time.
    GameObject* line = gameLine->gameObject();
    while (line->childCount() > 0) {
        GameObject* child = line->GetChild(0);
        child->SetParent(nullptr, true);
        RemoveFirst(spawnedPiecesClones, child);
        PoolGamePiece.Return(child);
    }
}

void SpawnController::ReleasePiece(GameObject* piece) {
    PoolGamePiece.Return(piece);
    RemoveFirst(spawnedPiecesClones, piece);
}

void SpawnController::ReleaseLine(GameObject* line) {
    // A glide or half turn still running on a line must not move it once it is reused.
    engine::Tweens::Cancel(line);
    Pool.Return(line);
}

void SpawnController::FastSpawnClones() {
    lastBottomPositionStart = bottomPositionStart;
    float y = bottomPositionStart + pieceHeight * static_cast<float>(startStepsCount - 1);
    lastSpawnedPieceYPosition = y;
    // Built from the top down: the first colour of the gradient is the top line.
    for (int i = 0; i < startStepsCount; ++i) {
        GameObject* line = CreateLine(y, gameWorldContainer);
        Rename(line, "_____", i);
        spawnedClones.insert(spawnedClones.begin(), line);
        lastSpawnedPieceYPosition -= pieceHeight;
        y = lastSpawnedPieceYPosition;
    }
}

void SpawnController::CheckAddLines(const std::vector<GameLine*>* boardLinesToRemove) {
    const int n = static_cast<int>(spawnedClones.size());
    if (n > 0 && n < startStepsCount) {
        const int add = startStepsCount - n;
        for (int i = 0; i < add; ++i) {
            const float b = spawnedClones.front()->position().y;
            GameObject* line = CreateLine(b - pieceHeight, gameWorldContainer);
            spawnedClones.insert(spawnedClones.begin(), line);
        }
        // The floor stays one pitch below the bottom line, which is now `add` lines lower;
        // otherwise a column with no tower piece would rest inside the tower.
        lastBottomPositionStart -= static_cast<double>(add) * pieceHeight;
    } else if (n == 0 && boardLinesToRemove) {
        const int m = static_cast<int>(boardLinesToRemove->size());
        float y = FloorHeight() - pieceHeight;
        for (int i = 0; i < m; ++i) {
            GameObject* line = CreateLine(y, gameWorldContainer);
            spawnedClones.insert(spawnedClones.begin(), line);
            y -= pieceHeight;
        }
        lastBottomPositionStart -= static_cast<double>(m + 1) * pieceHeight;
    }
}

void SpawnController::MoveStepsUp() {
    const float d = riseSpeed * engine::Time::deltaTime;
    movedSteps += d;
    // Adding the small rise to a line's float height rounds, every frame the same way, and over
    // a long game that rounding adds up to a visible gap. Tower line t belongs t + 1 pitches
    // above the floor, which is exact; a line within rounding of that height is put on it. A
    // line further off is left where it is, for the invariant check to report.
    const double floor = lastBottomPositionStart + movedSteps - pieceHeight;
    for (std::size_t t = 0; t < spawnedClones.size(); ++t) {
        GameObject* line = spawnedClones[t];
        glm::vec3 p = line->position();
        p.y += d;
        const auto exact = static_cast<float>(floor + static_cast<double>(t + 1) * pieceHeight);
        if (std::abs(p.y - exact) < kRoundingSlack) p.y = exact;
        line->SetPosition(p);
    }
    CheckGameOver();
}

float SpawnController::FloorHeight() const {
    return static_cast<float>(lastBottomPositionStart + movedSteps - pieceHeight);
}
