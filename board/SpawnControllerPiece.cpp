// The player piece: choosing its pattern and colour, building its lines above the tower, and
// the preview of the piece that comes next.

#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/SpawnController.h"
#include "board/SpawnControllerInternal.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/render/Render.h"

using engine::GameObject;
using namespace spawn_controller_internal;

// ---------------------------------------------------------------------------------------------
// The player piece and its preview.

void SpawnController::createPlayerPattern() {
    // The optional must already hold a value, which is why SpawnPlayerSteps fills it with emplace
    // before its first call here.
    PlayerPatternConfig& config = *playerPatternConfig;
    config.index =
        engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
    config.reverse = engine::Random::Range(0, 2) == 1;
    config.lineIndexesOffset = engine::Random::Range(0, NO_PIECES);
    // Picked last, since the colour depends on the index and direction just drawn.
    config.color = FallingPatterns::GetPatterColor(config.index, config.reverse);
}

// The stored pattern is the piece the preview has been showing: it is built now, and a new one is
// then drawn for the preview. Only the first call finds nothing stored and has to draw its own.
void SpawnController::SpawnPlayerSteps() {
    canRotate = false;
    if (!playerPatternConfig) {
        playerPatternConfig.emplace();
        createPlayerPattern();
    }
    ++currentSpawnIndex;
    const PlayerPatternConfig config = *playerPatternConfig;
    const FallingPattern& rows =
        FallingPatterns::fallingPatterns[static_cast<std::size_t>(config.index)];
    // Lines start playerPiecesSpawnPosition above their resting height and glide down by that
    // amount. With a rest of 10, an offset of 3 and a pitch of 1, two rows start at 13 and 14 and
    // end at 10 and 11.
    float y = playerPiecesPosition + playerPiecesSpawnPosition;
    for (int i = 0; i < rows.size(); ++i) {
        const FallingRow& row = config.reverse ? rows[rows.size() - 1 - i] : rows[i];
        GameObject* line =
            CreateLine(y, currentPlayerStepContainer, std::span<const int>(row.begin(), row.end()),
                       config.lineIndexesOffset, config.color);
        rotatingPlayerClones.push_back(line);
        y += pieceHeight;
    }
    // Set to the full number before any glide starts, so that only the last line to arrive starts
    // ResetRotation, and does so once: three lines count 2, 1, 0.
    glidePending_ = static_cast<int>(rotatingPlayerClones.size());
    for (GameObject* line : rotatingPlayerClones) {
        engine::Tweens::MoveY(line, line->position().y - playerPiecesSpawnPosition, 0.15f)
            .OnComplete([this] {
                if (--glidePending_ <= 0) StartCoroutine(ResetRotation());
            });
    }
    // Overwrites the stored pattern, so it has to follow the building of the current lines.
    createPlayerPattern();
    SpawnNextPlayerStep(playerPatternConfig->index, playerPatternConfig->reverse,
                        playerPatternConfig->lineIndexesOffset, playerPatternConfig->color);
    // The container keeps the turn it had for the previous piece; renumber the new lines so
    // their slots name tower cells.
    ShiftIndexes(currentRotation);
}

void SpawnController::SpawnNextPlayerStep(int index, bool reverse, int lineIndexesOffset,
                                          engine::Color color) {
    const FallingPattern& rows = FallingPatterns::fallingPatterns[static_cast<std::size_t>(index)];
    // The old preview goes back before new clones are taken, so the pool can hand the same ones
    // out again.
    for (GameObject* piece : spawnedNextClones) NextPoolGamePiece.Return(piece);
    spawnedNextClones.clear();
    float h = 0.0f;
    for (int i = 0; i < rows.size(); ++i) {
        const FallingRow& row = reverse ? rows[rows.size() - 1 - i] : rows[i];
        for (int e : row) {
            GameObject* piece = NextPoolGamePiece.Get(glm::vec3(0.0f), kNoRotation);
            piece->SetParent(nextStepContainer, false);
            piece->SetPosition(nextStepContainer->position());
            // The second remainder is for negative sums, whose % is negative in C++. With four
            // cells, -1 becomes 3 and 5 becomes 1.
            const int s = ((e + lineIndexesOffset) % NO_PIECES + NO_PIECES) % NO_PIECES;
            const glm::vec3& cell = gameStepSpownPositions[static_cast<std::size_t>(s)];
            // Cell offsets and row height shrink by the same quarter, which keeps the proportions
            // of the real piece.
            piece->SetLocalPosition(glm::vec3(cell.x * 0.25f, h, cell.z * 0.25f));
            if (ColoredMesh* mesh = MeshOf(piece)) {
                mesh->SetCubeColor(color);
                mesh->SetInitialColor(color);
                mesh->UpdateColor();
            }
            Rename(piece, "::", s);
            spawnedNextClones.push_back(piece);
        }
        h += pieceHeight * 0.25f;
    }
}
