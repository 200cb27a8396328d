// The demo tower behind the menu: lines of three pieces in the board's colour gradient (or in
// random palette colours after a BRICK PICK game), turning slowly and rising without end. The top
// line leaves at kTopLimit and the tower is refilled below it; lines and pieces come from and go
// back to the menu's pools, so nothing is made or destroyed while the menu runs.
#include <algorithm>
#include <array>

#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/GameLine.h"
#include "board/SpawnControllerType.h"
#include "colour/StackColorHandler.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "menu/MainMenuHandler.h"

using engine::GameObject;

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
constexpr std::array<const char*, NO_PIECES> kSlotNames{"GAMELINE::0", "GAMELINE::1", "GAMELINE::2",
                                                        "GAMELINE::3"};

void RemoveFirst(std::vector<GameObject*>& list, const GameObject* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void MainMenuHandler::FastSpawnClones() {
    // Room for the whole tower and the line that leaves, so that the menu never regrows a list.
    spawnedClones.reserve(static_cast<std::size_t>(startStepsCount) + 1);
    spawnedPiecesClones.reserve(static_cast<std::size_t>(NO_PIECES * (startStepsCount + 1)));
    if (gameWorldContainer) gameWorldContainer->ReserveChildren(startStepsCount + 2);

    float y = bottomPositionStart + pieceHeight * static_cast<float>(startStepsCount - 1);
    lastSpawnedPieceYPosition = y;
    // Built from the top down, so the gradient's first colour is the top line.
    for (int i = 0; i < startStepsCount; ++i) {
        spawnedClones.insert(spawnedClones.begin(), CreateLine(y, gameWorldContainer));
        y = lastSpawnedPieceYPosition - pieceHeight;
        lastSpawnedPieceYPosition = y;
    }
}

GameObject* MainMenuHandler::CreateLine(float yPosition, GameObject* parent) {
    const engine::Color colour = colorHandler->GetNextColor();
    GameObject* line = Pool.Get(glm::vec3(0.0f, yPosition, 0.0f), kNoRotation);
    GameLine* g = line->GetComponent<GameLine>();
    // A recycled line may still hold pieces; give them back, and forget every slot so that no
    // later clearing gives one back twice.
    for (int i = line->childCount() - 1; i >= 0; --i) {
        GameObject* child = line->GetChild(i);
        if (!child->activeSelf()) continue;
        PoolGamePiece.Return(child);
        RemoveFirst(spawnedPiecesClones, child);
    }
    g->linePieces.fill(nullptr);
    line->SetParent(parent, false);

    const DataManager* data = DataManager::Instance();
    const bool arch = data->themeType == ThemeTypes::ARCH;
    const bool brickPick = data->CurrentSpawnControllerType() == SpawnControllerType::BRICK_PICK;
    std::array<int, NO_PIECES> slots{0, 1, 2, 3};
    int slotsLeft = NO_PIECES;
    for (int n = 0; n < NO_PIECES - 1; ++n) {
        GameObject* piece = PoolGamePiece.Get(glm::vec3(0.0f), kNoRotation);
        piece->SetParent(line, false);
        const int k = engine::Random::Range(0, slotsLeft);
        const int slot = slots[static_cast<std::size_t>(k)];
        std::copy(slots.begin() + k + 1, slots.begin() + slotsLeft, slots.begin() + k);
        --slotsLeft;
        piece->SetPosition(line->position());
        piece->SetLocalPosition(gameStepSpownPositions[static_cast<std::size_t>(slot)]);
        if (arch) piece->Rotate(kUp, static_cast<float>(slot) * 90.0f, engine::Space::Self);
        ColoredMesh* mesh = piece->GetComponent<ColoredMesh>();
        if (brickPick) {
            const int pattern =
                engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
            const bool reverse = engine::Random::Range(0, 2) == 1;
            const engine::Color c = FallingPatterns::GetPatterColor(pattern, reverse);
            mesh->SetCubeColor(c);
            mesh->SetInitialColor(c);
        } else {
            mesh->SetCubeColor(colour);
        }
        mesh->UpdateColor();
        mesh->index = 0;
        spawnedPiecesClones.push_back(piece);
        g->linePieces[static_cast<std::size_t>(slot)] = piece;
        piece->SetName(kSlotNames[static_cast<std::size_t>(slot)]);
    }
    return line;
}

void MainMenuHandler::ClearGameLine(GameLine* gameLine) {
    for (GameObject*& piece : gameLine->linePieces) {
        if (!piece) continue;
        RemoveFirst(spawnedPiecesClones, piece);
        PoolGamePiece.Return(piece);
        piece = nullptr;
    }
    // Returning a child detaches it, so take the first each time.
    GameObject* line = gameLine->gameObject();
    while (line->childCount() > 0) {
        GameObject* child = line->GetChild(0);
        child->SetParent(nullptr, true);
        RemoveFirst(spawnedPiecesClones, child);
        PoolGamePiece.Return(child);
    }
}

void MainMenuHandler::CheckAddLines() {
    if (spawnedClones.empty()) return;
    GameObject* top = spawnedClones.back();
    if (top->position().y >= kTopLimit) {
        ClearGameLine(top->GetComponent<GameLine>());
        spawnedClones.pop_back();
        Pool.Return(top);
    }
    const int count = static_cast<int>(spawnedClones.size());
    if (count < startStepsCount && count > 0) {
        for (int i = 0; i < startStepsCount - count; ++i) {
            const float y = spawnedClones.front()->position().y - pieceHeight;
            spawnedClones.insert(spawnedClones.begin(), CreateLine(y, gameWorldContainer));
        }
    }
}

void MainMenuHandler::UpdateDemo() {
    const float dt = engine::Time::deltaTime;
    if (gameWorldContainer)
        gameWorldContainer->Rotate(kUp, rotationSpeed * dt, engine::Space::Self);
    const float rise = startRiseSpeed * dt;
    for (GameObject* line : spawnedClones) {
        glm::vec3 p = line->position();
        p.y += rise;
        line->SetPosition(p);
    }
    CheckAddLines();
}
