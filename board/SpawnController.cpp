#include "board/SpawnController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "audio/AudioManager.h"
#include "board/BoardEvents.h"
#include "board/ColoredMesh.h"
#include "board/FallingPatterns.h"
#include "board/LineRemoveEffect.h"
#include "board/SpawnControllerType.h"
#include "board/SwipeClassifier.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "hud/ScoreController.h"
#include "services/LeaderBoardHandler.h"
#include "util/MyUtils.h"
#include "util/SceneId.h"

using engine::GameObject;

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Storage reserved up front so that play never grows a list. The tower, the falling sets and
// the player zone together never hold more lines than the line pool does.
constexpr std::size_t kMaxLines = 256;
constexpr std::size_t kMaxPieces = kMaxLines * NO_PIECES;
constexpr int kPrebuiltSets = 64;
constexpr int kPrebuiltBatches = 16;
// Names are for inspection only; they stay within the small-string buffer so that renaming
// during play never allocates. A prefix that would outgrow it is not added.
constexpr std::size_t kMaxNameLength = 15;
// How far a tower line may be from its exact height and still be put back on it by the rise:
// far above the rounding of one frame, far below any real misplacement.
constexpr float kRoundingSlack = 1e-3f;

SpawnControllerType Mode() {
    return DataManager::Instance()->CurrentSpawnControllerType();
}

// The entry of a per-level table for a level: entry min(level, size) - 1, so the last entry
// serves every level beyond the table (and the first any level below 1).
template <class Table>
const auto& AtLevel(const Table& table, int level) {
    const int at = std::clamp(level, 1, static_cast<int>(table.size())) - 1;
    return table[static_cast<std::size_t>(at)];
}
bool ArchTheme() {
    return DataManager::Instance()->themeType == ThemeTypes::ARCH;
}

// The services may be gone while the application shuts down; the board then plays silently.
AudioManager* Audio() {
    return AudioManager::Instance();
}
LeaderBoardHandler* Leaderboard() {
    return LeaderBoardHandler::Instance();
}

GameLine* LineOf(const GameObject* object) {
    return object->GetComponent<GameLine>();
}
ColoredMesh* MeshOf(const GameObject* object) {
    return object->GetComponent<ColoredMesh>();
}

void RemoveFirst(std::vector<GameObject*>& list, const GameObject* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

}  // namespace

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
    scoreController->SetLevel(1);
    scoreController->SetScore(0);
    if (!spawnedPiecesClones.empty()) {
        if (auto* renderer = spawnedPiecesClones.front()->GetComponent<engine::MeshRenderer>())
            scoreController->SetCubesMaterial(renderer->material);
    }
    const SpawnControllerType mode = Mode();
    if (mode == SpawnControllerType::TIME_CHALLENGE) {
        StartCountdown();
        scoreController->ShowTimerText();
    } else if (mode == SpawnControllerType::BRICK_PICK) {
        UpdateBrickPickColors();
    }
    scoreController->SetTheme();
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
    const bool pauseKey = engine::Input::GetPauseKeyDown() && !isEnding && !gameOver;
    const bool back = engine::Input::GetBackKeyDown() || pauseKey;
    if (isEnding && (engine::Input::GetPointerUp() || back)) {
        StopCoroutine(gameOverRoutine_);
        gameOverRoutine_ = {};
        ShowGameOverUi();
    } else if (back) {
        if (gameOver) {
            scoreController->LoadMainMenu();
        } else {
            // The HUD toggles its pause screen first; the board then pauses or resumes itself,
            // which calls the HUD's pause or resume once more in this frame.
            const bool wasStopped = isStopped;
            scoreController->checkQuit();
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
    scoreController->pauseApp();
}

void SpawnController::unpauseApp() {
    isStopped = false;
    stopRotation = false;
    scoreController->unPauseApp();
}

// The reported state is not looked at: a game interrupted by the platform comes back paused.
void SpawnController::OnApplicationPause(bool /*paused*/) {
    if (!gameOver && !isStopped) pauseApp();
}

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
    const bool arch = ArchTheme();
    const bool brickPick = Mode() == SpawnControllerType::BRICK_PICK;
    // Exactly three pieces: the one gap is equally likely in any slot.
    for (int n = 0; n < NO_PIECES - 1; ++n) {
        const int k = engine::Random::Range(0, availableCount);
        const int s = available[static_cast<std::size_t>(k)];
        for (int j = k; j + 1 < availableCount; ++j)
            available[static_cast<std::size_t>(j)] = available[static_cast<std::size_t>(j + 1)];
        --availableCount;
        ColoredMesh* mesh = PlacePiece(g, s, arch);
        if (brickPick) {
            const int p =
                engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
            const bool r = engine::Random::Range(0, 2) == 1;
            const engine::Color col = FallingPatterns::GetPatterColor(p, r);
            mesh->SetCubeColor(col);
            mesh->SetInitialColor(col);
        } else {
            mesh->SetCubeColor(c);
        }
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
    const bool arch = ArchTheme();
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

// ---------------------------------------------------------------------------------------------
// The player piece and its preview.

void SpawnController::createPlayerPattern() {
    PlayerPatternConfig& config = *playerPatternConfig;
    config.index =
        engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
    config.reverse = engine::Random::Range(0, 2) == 1;
    config.lineIndexesOffset = engine::Random::Range(0, NO_PIECES);
    config.color = FallingPatterns::GetPatterColor(config.index, config.reverse);
}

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
    float y = playerPiecesPosition + playerPiecesSpawnPosition;
    for (int i = 0; i < rows.size(); ++i) {
        const FallingRow& row = config.reverse ? rows[rows.size() - 1 - i] : rows[i];
        GameObject* line =
            CreateLine(y, currentPlayerStepContainer, std::span<const int>(row.begin(), row.end()),
                       config.lineIndexesOffset, config.color);
        rotatingPlayerClones.push_back(line);
        y += pieceHeight;
    }
    glidePending_ = static_cast<int>(rotatingPlayerClones.size());
    for (GameObject* line : rotatingPlayerClones) {
        engine::Tweens::MoveY(line, line->position().y - playerPiecesSpawnPosition, 0.15f)
            .OnComplete([this] {
                if (--glidePending_ <= 0) StartCoroutine(ResetRotation());
            });
    }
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
    for (GameObject* piece : spawnedNextClones) NextPoolGamePiece.Return(piece);
    spawnedNextClones.clear();
    float h = 0.0f;
    for (int i = 0; i < rows.size(); ++i) {
        const FallingRow& row = reverse ? rows[rows.size() - 1 - i] : rows[i];
        for (int e : row) {
            GameObject* piece = NextPoolGamePiece.Get(glm::vec3(0.0f), kNoRotation);
            piece->SetParent(nextStepContainer, false);
            piece->SetPosition(nextStepContainer->position());
            const int s = ((e + lineIndexesOffset) % NO_PIECES + NO_PIECES) % NO_PIECES;
            const glm::vec3& cell = gameStepSpownPositions[static_cast<std::size_t>(s)];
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

// ---------------------------------------------------------------------------------------------
// Controls: swipes, turns, flips, the drop and the renumbering of slots.

void SpawnController::OnFingerSwipe(const engine::Finger& finger) {
    if (isStopped || !canRotate) return;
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
        MyUtils::Swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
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
            MyUtils::Swap(slots[static_cast<std::size_t>(a)], slots[static_cast<std::size_t>(b)]);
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
    const bool arch = ArchTheme();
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
    if (events) events->OnLanding(s, o);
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

// ---------------------------------------------------------------------------------------------
// Removal and scoring.

void SpawnController::StartLinesRemoval(const std::vector<GameLine*>& linesToRemove,
                                        bool boardLines) {
    for (GameLine* line : linesToRemove)
        for (GameObject* piece : line->linePieces)
            if (piece) MeshOf(piece)->FadeTo(engine::Color::White(), lineDestroyTime);
    RemovalBatch* batch = NewBatch();
    batch->lines.assign(linesToRemove.begin(), linesToRemove.end());
    batch->boardLines = boardLines;
    batch->epoch = clearEpoch_;
    StartCoroutine(RemoveLinesSequence(batch));
}

engine::Routine SpawnController::RemoveLinesSequence(RemovalBatch* batch) {
    co_await engine::WaitForSeconds{lineDestroyTime};
    // The board was cleared or restarted meanwhile: the lines of this batch went with it.
    if (batch->epoch != clearEpoch_) {
        FreeBatch(batch);
        co_return;
    }
    const glm::quat effectRotation = engine::EulerToQuat(glm::vec3(270.0f, 0.0f, 0.0f));
    for (GameLine* line : batch->lines) {
        GameObject* effect = DestroyEffectPool.Get(line->gameObject()->position(), effectRotation);
        effect->SetActive(true);
        ++activeEffects_;
        if (AudioManager* audio = Audio()) audio->PlayLineRemove();
        StartCoroutine(DestroyEffectSequence(effect));
    }
    if (!batch->boardLines) {
        ClearAllElements();
        FastSpawnClones();
        // The fresh tower stands at its start height while the tower has risen movedSteps; the
        // floor must sit one pitch below the fresh bottom line, not movedSteps above it.
        lastBottomPositionStart = bottomPositionStart - movedSteps;
        removingAllStack = false;
    } else if (!removingAllStack) {
        RemoveLines(batch->lines);
    }
    FreeBatch(batch);
}

engine::Routine SpawnController::DestroyEffectSequence(GameObject* effect) {
    const LineRemoveEffect* burst = effect->GetComponent<LineRemoveEffect>();
    co_await engine::WaitForSeconds{burst ? burst->duration : LineRemoveEffect::kDefaultDuration};
    DestroyEffectPool.Return(effect);
    --activeEffects_;
}

void SpawnController::RemoveLines(const std::vector<GameLine*>& boardLines) {
    for (FallingLineSets* set : fallingLines) CalculateStackTops(*set);

    const SpawnControllerType mode = Mode();
    removedIndexes_.clear();
    linesToDestroy_.clear();
    pendingMoved_.clear();
    int pieceSum = 0;
    int timeAdded = 0;
    int scoreDelta = 0;

    for (GameLine* line : boardLines) {
        if (LeaderBoardHandler* service = Leaderboard())
            service->UnlockAchievment(AchievmentTypes::FIRST_LINE, 0.0f, 0);
        for (GameObject*& piece : line->linePieces) {
            if (!piece) continue;
            if (mode != SpawnControllerType::BRICK_PICK || CheckBrickPick(piece))
                pieceSum += pieceScore;
            ReleasePiece(piece);
            piece = nullptr;
        }
        if (mode == SpawnControllerType::TIME_CHALLENGE) {
            timeAdded += timeChallengeTimeAdd;
            timeChallengeremainingTime += timeChallengeTimeAdd;
            scoreController->UpdateTimer(timeChallengeremainingTime);
        }
        GameObject* object = line->gameObject();
        const int t = TowerIndexOf(object);
        if (t >= 0) {
            auto at = std::lower_bound(removedIndexes_.begin(), removedIndexes_.end(), t);
            if (at == removedIndexes_.end() || *at != t) {
                removedIndexes_.insert(at, t);
                ReleaseLine(object);
                // The running sum is never reset within a batch: n full lines score
                // 2 * n * (n + 1) pieces.
                scoreController->SetScore(scoreController->Score() + pieceSum);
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
                fallingLines.erase(found);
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
                FreeSet(old);
            }
        }
    }
    if (mode == SpawnControllerType::TIME_CHALLENGE && timeAdded > 0)
        scoreController->UpdateTimerAddAnimation(timeAdded);

    // Release what lies above the removed lines, run by run of consecutive removed indexes.
    const int towerCount = static_cast<int>(spawnedClones.size());
    std::size_t r = 0;
    while (r < removedIndexes_.size()) {
        std::size_t q = r;
        while (q + 1 < removedIndexes_.size() && removedIndexes_[q + 1] == removedIndexes_[q] + 1)
            ++q;
        const int b = removedIndexes_[q];
        const int e = q + 1 < removedIndexes_.size() ? removedIndexes_[q + 1] : towerCount;
        r = q + 1;
        if (b + 1 >= e) continue;

        releasedRows_.clear();
        releasedSpawns_.clear();
        const std::size_t firstPending = pendingMoved_.size();
        for (int t = b + 1; t < e; ++t) {
            GameObject* object = spawnedClones[static_cast<std::size_t>(t)];
            GameLine* m = LineOf(object);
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
                    releasedRows_.push_back(ReleasedRow{spawn, t, {}});
                    row = releasedRows_.end() - 1;
                }
                row->slots[static_cast<std::size_t>(c)] = piece;
                piece = nullptr;
            }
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
                if (!current || row.towerIndex != previous + 1) {
                    if (current) {
                        current->isFalling = true;
                        fallingLines.push_back(current);
                    }
                    current = NewSet();
                    current->isPlayerSet = true;
                    current->isFalling = false;
                }
                const glm::vec3 at =
                    spawnedClones[static_cast<std::size_t>(row.towerIndex)]->position();
                GameObject* line = Pool.Get(at, kNoRotation);
                line->SetParent(gameWorldContainer, false);
                line->SetLocalPosition(at);
                line->SetLocalRotation(kNoRotation);
                GameLine* g = LineOf(line);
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

    for (GameLine* line : boardLines) RemoveFromTower(line->gameObject());
    for (GameObject* object : linesToDestroy_) {
        RemoveFromTower(object);
        ReleaseLine(object);
    }
    for (GameLine* line : pendingMoved_) RemoveFromTower(line->gameObject());
    CheckAddLines(&boardLines);
    for (FallingLineSets* set : fallingLines) CalculateStackTops(*set);

    linesRemoved += static_cast<int>(boardLines.size());
    ++batches;
    if (events) events->OnRemovalBatch(static_cast<int>(boardLines.size()), scoreDelta);
    IncreaseSpeed();
}

// ---------------------------------------------------------------------------------------------
// Speed and levels.

void SpawnController::LevelStep() {
    const int level = scoreController->Level();
    riseSpeed += AtLevel(speedRideDeltas, level);
    scoreController->SetLevel(level + 1);
    if (events) events->OnLevelChange(level + 1);
}

void SpawnController::IncreaseSpeed() {
    const SpawnControllerType mode = Mode();
    if (mode == SpawnControllerType::BRICK_PICK && !removingAllStack) {
        for (const auto& target : brickPickColors)
            if (target) return;
        LevelStep();
        removingAllStack = true;
        ClearStack();
        UpdateBrickPickColors();
        return;
    }
    if (scoreController->Score() <= lastIncreaseScore || removingAllStack) return;
    LevelStep();
    if (LeaderBoardHandler* service = Leaderboard())
        service->UnlockAchievment(AchievmentTypes::NEW_LEVEL, 0.0f, 0);
    if (mode == SpawnControllerType::STANDARD) {
        removingAllStack = true;
        ClearStack();
    } else if (mode == SpawnControllerType::SURVIVAL ||
               mode == SpawnControllerType::TIME_CHALLENGE) {
        lastIncreaseScore =
            scoreController->Score() + AtLevel(lastIncreaseDelta, scoreController->Level());
    }
}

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
        scoreController->OnGameOver();
        isEnding = true;
        gameOverRoutine_ = StartCoroutine(GameOverDelay());
        NotifyGameOver("GAME OVER");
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
    scoreController->ShowGameOver();
    scoreController->TogglePauseButton(false);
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
    lastIncreaseScore =
        scoreController->Score() + AtLevel(lastIncreaseDelta, scoreController->Level());
    // Removal batches made before this point refer to lines that are gone now.
    ++clearEpoch_;
}

void SpawnController::ClearLevel() {
    scoreController->SetLevel(1);
    scoreController->SetScore(0);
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
    scoreController->TogglePauseButton(true);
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
    scoreController->HideGameOver();
    gameOver = false;
    isStopped = false;
    // A restart from the pause screen plays on with the world turning.
    stopRotation = false;
    // A new game of a mode with rules of its own starts them afresh: the countdown of the
    // last game has ended (or would count the new one twice), and the last game's targets
    // belong to its last level.
    const SpawnControllerType mode = Mode();
    if (mode == SpawnControllerType::TIME_CHALLENGE) {
        timeChallengeremainingTime = startRemainingTime_;
        StartCountdown();
        scoreController->ShowTimerText();
    } else if (mode == SpawnControllerType::BRICK_PICK) {
        UpdateBrickPickColors();
    }
}

void SpawnController::ReplayClicked() {
    scoreController->ResetShare();
    if (AudioManager* audio = Audio()) audio->RePlayGameMusic();
    LoadScene(SceneId::GAME);
}

void SpawnController::NotifyGameOver(const char* endText) {
    if (events) events->OnGameOver(endText);
}

// ---------------------------------------------------------------------------------------------
// Mode rules: the TIME TRIAL countdown and the BRICK PICK targets.

void SpawnController::StartCountdown() {
    StopCoroutine(countdownRoutine_);
    countdownRoutine_ = StartCoroutine(TimeChallengeCountdown());
}

engine::Routine SpawnController::TimeChallengeCountdown() {
    // From 20 the display shows 00:20 at once, 00:00 after 20 s, and time is up after 21 s.
    // While paused the count stands still.
    while (!gameOver) {
        if (timeChallengeremainingTime >= 0) {
            if (!isStopped) {
                scoreController->UpdateTimer(timeChallengeremainingTime);
                --timeChallengeremainingTime;
            }
            co_await engine::WaitForSeconds{1.0f};
        } else {
            scoreController->OnTimeUp();
            gameOver = true;
            isStopped = true;
            isEnding = true;
            gameOverRoutine_ = StartCoroutine(GameOverDelay());
            NotifyGameOver("TIME'S UP");
            break;
        }
    }
    countdownRoutine_ = {};
}

void SpawnController::UpdateBrickPickColors() {
    const int level = scoreController->Level();
    const int n = AtLevel(noBrickPicks, level);
    const auto [low, high] = AtLevel(noBrickPickCounts, level);
    // Each target of a level takes its colour out of the working copy: no two share one.
    std::array<engine::Color32, FallingPatterns::colorPatterns.size()> palette =
        FallingPatterns::colorPatterns;
    int paletteCount = static_cast<int>(palette.size());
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
            scoreController->ToggleBrickPickCount(i, true);
            scoreController->UpdateBrickPickCount(i, count);
        } else {
            scoreController->ToggleBrickPickCount(i, false);
            shape->SetActive(false);
            brickPickColors[static_cast<std::size_t>(i)].reset();
        }
    }
}

bool SpawnController::CheckBrickPick(GameObject* brkObj) {
    const engine::Color c = MeshOf(brkObj)->InitialColor();
    for (int i = 0; i < static_cast<int>(brickPickColors.size()); ++i) {
        auto& target = brickPickColors[static_cast<std::size_t>(i)];
        if (!target) continue;
        const engine::Color& t = target->brickPickColors;
        const float dr = t.r - c.r, dg = t.g - c.g, db = t.b - c.b, da = t.a - c.a;
        if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) continue;
        --target->brickPickCounts;
        scoreController->UpdateBrickPickCount(i, target->brickPickCounts);
        if (target->brickPickCounts <= 0) {
            target.reset();
            scoreController->ToggleBrickPickCount(i, false);
            if (i < static_cast<int>(brickPickShapes.size()))
                brickPickShapes[static_cast<std::size_t>(i)]->SetActive(false);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Records, look-ups and names.

FallingLineSets* SpawnController::NewSet() {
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
    set->Reset();
    freeSets_.push_back(set);
}

SpawnController::RemovalBatch* SpawnController::NewBatch() {
    if (freeBatches_.empty()) {
        batchStore_.push_back(std::make_unique<RemovalBatch>());
        batchStore_.back()->lines.reserve(kMaxLines);
        return batchStore_.back().get();
    }
    RemovalBatch* batch = freeBatches_.back();
    freeBatches_.pop_back();
    return batch;
}

void SpawnController::FreeBatch(RemovalBatch* batch) {
    batch->lines.clear();
    freeBatches_.push_back(batch);
}

int SpawnController::TowerIndexOf(const GameObject* line) const {
    auto it = std::find(spawnedClones.begin(), spawnedClones.end(), line);
    return it == spawnedClones.end() ? -1 : static_cast<int>(it - spawnedClones.begin());
}

void SpawnController::RemoveFromTower(const GameObject* line) {
    RemoveFirst(spawnedClones, line);
}

void SpawnController::Rename(GameObject* object, const char* prefix, int number) {
    char buffer[kMaxNameLength + 1];
    std::snprintf(buffer, sizeof buffer, "%s%d", prefix, number);
    object->SetName(buffer);
}

void SpawnController::Prefix(GameObject* object, const char* prefix) {
    const std::string& name = object->name();
    const std::size_t length = std::char_traits<char>::length(prefix);
    if (name.size() + length > kMaxNameLength) return;
    char buffer[kMaxNameLength + 1];
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, name.c_str());
    object->SetName(buffer);
}

// ---------------------------------------------------------------------------------------------
// Debug check of the bookkeeping.

bool SpawnController::CheckInvariants(std::string* why) const {
    char message[256];
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    constexpr float kTolerance = 2e-3f;
    const glm::quat worldRotation = gameWorldContainer->rotation();
    const glm::mat4 toContainer = glm::inverse(gameWorldContainer->localToWorldMatrix());
    const bool arch = ArchTheme();

    // Every line the board lists, once: the tower, the falling sets and the player piece.
    struct Listed {
        const GameLine* line;
        int where;  // 0 tower, 1 falling set, 2 player piece
    };
    std::vector<Listed> lines;
    for (const GameObject* object : spawnedClones) lines.push_back({LineOf(object), 0});
    for (const FallingLineSets* set : fallingLines) {
        for (const GameLine* line : set->fallingLines) lines.push_back({line, 1});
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
    std::sort(sortedLines.begin(), sortedLines.end());
    if (std::adjacent_find(sortedLines.begin(), sortedLines.end()) != sortedLines.end())
        return fail("a line is listed twice");
    std::vector<const GameObject*> listedPieces(spawnedPiecesClones.begin(),
                                                spawnedPiecesClones.end());
    std::sort(listedPieces.begin(), listedPieces.end());
    if (std::adjacent_find(listedPieces.begin(), listedPieces.end()) != listedPieces.end())
        return fail("a piece is listed twice");

    // Every listed piece sits in exactly one slot of one listed line, as that line's child, and
    // every slot's piece is listed.
    std::size_t slotted = 0;
    for (const Listed& entry : lines) {
        const GameObject* lineObject = entry.line->gameObject();
        const int pieces = entry.line->PieceCount();
        if (lineObject->childCount() != pieces) {
            std::snprintf(message, sizeof message, "line '%s' has %d children for %d pieces",
                          lineObject->name().c_str(), lineObject->childCount(), pieces);
            return fail(message);
        }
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
                upright = std::abs(glm::dot(relative, expected)) > 0.9999f;
            }
            if (!upright) {
                std::snprintf(message, sizeof message, "piece '%s' of slot %d is turned wrongly",
                              piece->name().c_str(), s);
                return fail(message);
            }
        }
    }

    if (gameOver && !isStopped) return fail("the game is over but not stopped");
    if (isEnding && !gameOver) return fail("ending without game over");
    return true;
}
