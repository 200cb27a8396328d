// The board controller: one game on the tower. It owns every piece of board state and is its only
// writer: the tower lines and their pieces, the player piece and its preview, the falling sets,
// removal batches, speed and level, game over and restart, and the TIME TRIAL countdown and
// BRICK PICK targets. Lines and pieces are clones cycled through the four pools; nothing is
// created or destroyed during play.
//
// One frame, as Update runs it:
//   keys and the slow turn of the game world (always);
//   unless paused, over or clearing the whole stack: the falling-set step for every falling set,
//   the removal of the sets that landed, one removal batch for the lines completed this frame;
//   the rise of the tower and the game-over test.
// Swipes arrive between frames through OnFingerSwipe; tweens and timed sequences (glides, turns,
// flips, the removal fade and effects, the game-over delay, the countdown) run in the frame loop.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardEvents.h"
#include "board/BrickPickColor.h"
#include "board/FallingLineSets.h"
#include "board/GameLine.h"
#include "board/GameModes.h"
#include "board/PlayerPatternConfig.h"
#include "colour/StackColorHandler.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Routine.h"
#include "engine/input/Input.h"

class ColoredMesh;

// The horizontal axis a flip turns about, named as in the container's own frame.
enum class FlipAxis { Left, Back, Right, Forward };

class SpawnController : public engine::Component {
public:
    SpawnController();
    ~SpawnController() override;

    // ---- Data model, in its order. Scene fields are set by the scene's set-up only. ----

    // Marker of the player zone (scene). Turns with every flip; hidden at game over.
    engine::GameObject* playerLimits = nullptr;
    // Scene; no operation reads it.
    std::vector<engine::GameObject*> rotatingFaces;
    // The coloured markers of the BRICK PICK targets, one per target slot (scene).
    std::vector<engine::GameObject*> brickPickShapes;
    // Scene; no operation reads it.
    bool DebugStop = false;
    // The screen over the board (scene); may be null.
    BoardScreen* screen = nullptr;
    // The mode played and the shape family of the pieces (scene).
    SpawnControllerType mode = SpawnControllerType::STANDARD;
    ThemeTypes theme = ThemeTypes::ARCH;
    // Scene; no operation reads it.
    float spawnNewElementsTime = 0.0f;
    // World height of the lowest line of a freshly built tower (scene).
    float bottomPositionStart = 0.0f;
    // Base of the tower floor: the floor under an empty column is at
    // lastBottomPositionStart + movedSteps - pieceHeight. Both grow without bound in a long game
    // (the tower sinks as lines go and rises all the time), so both are kept in double: in float
    // their sum would lose the tower's height by a hundredth within minutes.
    double lastBottomPositionStart = 0.0;
    // Parent of the next-piece preview (scene).
    engine::GameObject* nextStepContainer = nullptr;
    // Parent of the player piece's lines, turned by the player's turns (scene). Its world
    // height is the reference of the game-over test.
    engine::GameObject* currentPlayerStepContainer = nullptr;
    // Degrees per second of the game world's slow turn about its vertical axis (scene).
    float rotationSpeed = 0.0f;
    // Local position of each slot's cell inside a line, by slot number (scene).
    std::array<glm::vec3, NO_PIECES> gameStepSpownPositions{};
    // Parent of the tower and of all falling lines; the object that turns (scene).
    engine::GameObject* gameWorldContainer = nullptr;
    // Lines of the starting tower, and the count a shrunken tower is refilled to (scene).
    int startStepsCount = 1;
    // Height of the player piece's lowest line above the player container at rest (scene).
    float playerPiecesPosition = 0.0f;
    // Extra height from which a new player piece glides into place (scene).
    float playerPiecesSpawnPosition = 0.0f;
    // Height of one line: the vertical pitch of lines everywhere (scene).
    float pieceHeight = 1.0f;
    // Scene; no operation reads it.
    float bottomLimit = 0.0f;
    // Height of the next line while the starting tower is built.
    float lastSpawnedPieceYPosition = 0.0f;
    // Height of the starting tower's top line; set at game start, read by nothing.
    float topSpawnedPiecesYPosition = 0.0f;
    // Input gate of the player piece: true only while it rests and no turn or flip runs.
    bool canRotate = false;
    // Line clones (scene): each carries a GameLine and has no children of its own.
    engine::ObjectPool Pool;
    // Piece clones (scene): a mesh with a ColoredMesh.
    engine::ObjectPool PoolGamePiece;
    // Small piece clones of the preview (scene).
    engine::ObjectPool NextPoolGamePiece;
    // Line-removal effect clones (scene).
    engine::ObjectPool DestroyEffectPool;
    // The pieces of the next-piece preview.
    std::vector<engine::GameObject*> spawnedNextClones;
    // The tower lines, lowest first.
    std::vector<engine::GameObject*> spawnedClones;
    // Every piece placed in a tower line, a player line or a falling line.
    std::vector<engine::GameObject*> spawnedPiecesClones;
    // The player piece's lines, lowest first.
    std::vector<engine::GameObject*> rotatingPlayerClones;
    // The falling sets, in creation order (the order of processing).
    std::vector<FallingLineSets*> fallingLines;
    // Falling speed, world units per second.
    float dropSpeed = 35.0f;
    // Rise speed of the tower at level 1, world units per second.
    float startRiseSpeed = 0.07f;
    // Current rise speed.
    float riseSpeed = 0.0f;
    // Rise-speed increase when leaving level L, at index min(L, 9) - 1.
    std::array<float, 9> speedRideDeltas{0.03f, 0.02f, 0.02f, 0.03f, 0.01f,
                                         0.01f, 0.0f,  0.0f,  0.01f};
    // The slots a new tower line draws its three pieces from.
    std::array<int, NO_PIECES> colIndexes{0, 1, 2, 3};
    // Accumulated turn of the player container in degrees, within (-360, 360).
    float currentRotation = 0.0f;
    // Colour of each new tower line; created anew at game start.
    std::optional<StackColorHandler> colorHandler;
    // Points per removed piece.
    int pieceScore = 1;
    // The level rises when the score is strictly greater than this.
    int lastIncreaseScore = 250;
    // Score steps to the next threshold once level L is reached, at index min(L, 5) - 1.
    std::array<int, 5> lastIncreaseDelta{250, 250, 350, 400, 450};
    bool gameOver = false;
    // Player pieces spawned since the scene loaded; their pieces carry it as ColoredMesh::index.
    int currentSpawnIndex = 0;
    // The whole stack is being cleared (STANDARD level-up, finished BRICK PICK level).
    bool removingAllStack = false;
    // Seconds of fade before removed lines are taken away.
    float lineDestroyTime = 0.5f;
    // Paused or over: the per-frame update then only handles keys.
    bool isStopped = false;
    // The choice of the next player piece; made at the first spawn and rewritten in place.
    std::optional<PlayerPatternConfig> playerPatternConfig;
    // Total height the tower has risen (the sum of every frame's rise, in double; see
    // lastBottomPositionStart).
    double movedSteps = 0.0;
    // Seconds left in TIME TRIAL.
    int timeChallengeremainingTime = 20;
    // Seconds added per removed line in TIME TRIAL.
    int timeChallengeTimeAdd = 2;
    // The BRICK PICK targets of the current level; an empty slot has none or a finished one.
    std::array<std::optional<BrickPickColor>, 3> brickPickColors{};
    // BRICK PICK: number of targets at level L, at index min(L, 8) - 1.
    std::array<int, 8> noBrickPicks{1, 1, 1, 2, 2, 2, 2, 3};
    // BRICK PICK: range [first, second) of a target's count at level L, at index min(L, 6) - 1.
    std::array<std::pair<int, int>, 6> noBrickPickCounts{
        {{10, 30}, {20, 30}, {20, 40}, {30, 50}, {30, 50}, {40, 60}}};
    // World position of playerLimits at game start.
    glm::vec3 playerLimitsStartPosition{0.0f};
    // The game has just ended and the game-over screen is still pending.
    bool isEnding = false;
    // While true the game world's slow turn stops; set only by pausing.
    bool stopRotation = false;

    // ---- The game's standing, and who is told of it. ----

    // What the read-outs show and the results record; written only through SetScore and
    // SetLevel, which tell the listeners.
    struct State {
        int score = 0;
        int level = 0;
    };
    int Score() const { return state_.score; }
    int Level() const { return state_.level; }
    void SetScore(int score);
    void SetLevel(int level, LevelCause cause);

    // Listeners are told in the order they were added; each stays until removed or until the
    // board goes.
    void AddListener(BoardEvents* listener);
    void RemoveListener(BoardEvents* listener);
    // Tells every listener, in order.
    template <class Hook, class... Args>
    void Emit(Hook hook, const Args&... args) {
        for (BoardEvents* listener : listeners_) (listener->*hook)(args...);
    }

    // ---- For the tooling that watches a game: counters, checks. ----

    // Lines taken away by removal batches (whole-stack clears not counted), and the batches.
    int linesRemoved = 0;
    int batches = 0;
    // Player pieces dropped and falling sets landed.
    int drops = 0;
    int landings = 0;

    // ---- Operations ----

    void TryPauseApp();
    void pauseApp();
    void unpauseApp();
    void OnFingerSwipe(const engine::Finger& finger);

    // Lines (building, emptying, the starting tower, refills, the rise).
    engine::GameObject* CreateLine(float yPosition, engine::GameObject* parent);
    engine::GameObject* CreateLine(float yPosition, engine::GameObject* parent,
                                   std::span<const int> lineIndexes, int indexesOffset,
                                   engine::Color color);
    void ClearGameLine(GameLine* gameLine);
    void FastSpawnClones();
    // boardLinesToRemove may be null (not given).
    void CheckAddLines(const std::vector<GameLine*>* boardLinesToRemove);
    void MoveStepsUp();

    // The player piece and its preview.
    void createPlayerPattern();
    void SpawnPlayerSteps();
    void SpawnNextPlayerStep(int index, bool reverse, int lineIndexesOffset, engine::Color color);

    // Falling sets.
    void CalculateStackTops(FallingLineSets& fallingSet);

    // Removal.
    void StartLinesRemoval(const std::vector<GameLine*>& linesToRemove, bool boardLines);
    void RemoveLines(const std::vector<GameLine*>& boardLines);

    // Levels, game over, restart and clearing.
    void IncreaseSpeed();
    void CheckGameOver();
    void ShowGameOverUi();
    void ClearStack();
    void ClearAllElements();
    void ClearLevel();
    void RestartLevel();
    void ReplayClicked();

    // Mode rules: the mode's own, and the board's steps they use.
    const ModeRules& Rules() const { return *GameModeOf(mode).rules; }
    void UpdateBrickPickColors();
    bool CheckBrickPick(engine::GameObject* brkObj);
    // The level step shared by every mode: rise speed up, level + 1.
    void LevelStep(LevelCause cause);
    // The TIME TRIAL countdown: (re)started from the seconds it holds, back to the scene's own
    // number, and seconds added (shown at once).
    void StartCountdown();
    void ResetCountdown();
    void AddTime(int seconds);

    // The flip axis for a yaw of the game world (degrees, 0..360), named and as a direction in
    // the world container's frame.
    static FlipAxis FlipAxisForYaw(float yaw);
    static glm::vec3 FlipAxisDirection(FlipAxis axis);

    // The game-over limit height: one pitch below the player piece's lowest line at rest.
    float GameOverHeight() const;
    // The floor under an empty column.
    float FloorHeight() const;

    // Debug check of the board's bookkeeping; false with a reason when something is off.
    bool CheckInvariants(std::string* why) const;
    // Removal effects handed out and not yet back in their pool.
    int activeEffects() const { return activeEffects_; }

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    friend struct BoardTestAccess;

    // One removal batch waiting for its fade to end: its lines, whether they are tower lines,
    // and the clearing epoch it was made in (a batch from before a clear or restart is void).
    struct RemovalBatch {
        std::vector<GameLine*> lines;
        bool boardLines = true;
        int epoch = 0;
    };
    // One released tower row of one spawn during RemoveLines.
    struct ReleasedRow {
        int spawn = 0;
        int towerIndex = 0;
        std::array<engine::GameObject*, NO_PIECES> slots{};
    };

    // The scene's own numbers for what an in-place restart resets, taken at game start.
    int startLastIncreaseScore_ = 0;
    int startRemainingTime_ = 0;

    void StartLevel();
    // Takes a piece into slot of line, as both line builders place one: at the slot's cell,
    // turned by the slot in quarter turns for the ARCH theme, listed and named by its slot.
    ColoredMesh* PlacePiece(GameLine* line, int slot, bool arch);
    void UpdateKeys();
    void RotatePlayerObjects(float direction);
    void FlipPlayerObjects(const engine::Finger& finger);
    void FinishLineFlip(engine::GameObject* line);
    void DropPlayerPiece();
    void ShiftIndexes(float angle);
    void ShiftIndexesBy(float angle);
    static void ShiftArray(std::span<engine::GameObject*> array, int m);
    static void ReverseArray(std::span<engine::GameObject*> array, int i, int j);
    engine::Routine ResetRotation();

    // Part of both CreateLine forms: a clean line clone under parent at local height yPosition.
    engine::GameObject* TakeLineObject(float yPosition, engine::GameObject* parent);
    // Gives a piece back to its pool and drops it from spawnedPiecesClones.
    void ReleasePiece(engine::GameObject* piece);
    // Gives a line back to its pool; its tweens stop with it.
    void ReleaseLine(engine::GameObject* line);

    // The falling-set step for the set at index i, and the merge of a landed set.
    void UpdateFallingSet(int i, std::vector<GameLine*>& completed);
    void MergeFallingSet(FallingLineSets& set, std::vector<GameLine*>& completed);

    engine::Routine RemoveLinesSequence(RemovalBatch* batch);
    engine::Routine DestroyEffectSequence(engine::GameObject* effect);
    engine::Routine GameOverDelay();
    engine::Routine TimeChallengeCountdown();
    BoardScreen& Screen() { return screen ? *screen : noScreen_; }

    // Records of falling sets and removal batches, recycled so play does not allocate.
    FallingLineSets* NewSet();
    void FreeSet(FallingLineSets* set);
    void ReleaseFallingSets();
    void ReleaseTowerLines();
    RemovalBatch* NewBatch();
    void FreeBatch(RemovalBatch* batch);

    int TowerIndexOf(const engine::GameObject* line) const;
    void RemoveFromTower(const engine::GameObject* line);
    static void Rename(engine::GameObject* object, const char* prefix, int number);
    static void Prefix(engine::GameObject* object, const char* prefix);

    State state_;
    std::vector<BoardEvents*> listeners_;
    BoardScreen noScreen_;

    int swipeSubscription_ = 0;
    engine::RoutineHandle gameOverRoutine_{};
    engine::RoutineHandle countdownRoutine_{};
    // Player lines whose glide into place is still running.
    int glidePending_ = 0;
    // Player lines whose half turn is still running, and the running flip's axis (container
    // frame) and centre (world).
    int flipPending_ = 0;
    glm::vec3 flipAxis_{-1.0f, 0.0f, 0.0f};
    glm::vec3 flipCentre_{0.0f};
    // Bumped by every clear of the board; removal batches made before it are dropped.
    int clearEpoch_ = 0;
    int activeEffects_ = 0;

    std::vector<std::unique_ptr<FallingLineSets>> setStore_;
    std::vector<FallingLineSets*> freeSets_;
    std::vector<std::unique_ptr<RemovalBatch>> batchStore_;
    std::vector<RemovalBatch*> freeBatches_;

    // Scratch of the frame loop and of RemoveLines, reserved once.
    std::vector<GameLine*> completedLines_;
    std::vector<int> removedIndexes_;
    std::vector<engine::GameObject*> linesToDestroy_;
    std::vector<GameLine*> pendingMoved_;
    std::vector<ReleasedRow> releasedRows_;
    std::vector<int> releasedSpawns_;
    std::vector<GameLine*> clearCollection_;
};
