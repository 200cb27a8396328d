// The mode table and the rules of each mode, with the board's side of those rules: the
// TIME TRIAL countdown and the BRICK PICK targets.

#include "board/GameModes.h"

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
// The rules.

void ModeRules::ColourTowerPiece(ColoredMesh& mesh, engine::Color lineColour) const {
    mesh.SetCubeColor(lineColour);
}

void ModeRules::LevelCheck(SpawnController& board) const {
    // The level rises when the score is strictly above the threshold.
    if (board.Score() <= board.lastIncreaseScore || board.removingAllStack) return;
    board.LevelStep(LevelCause::Score);
    ScoreLevelReached(board);
}

void ModeRules::ScoreLevelReached(SpawnController& board) const {
    board.lastIncreaseScore = board.Score() + AtLevel(board.lastIncreaseDelta, board.Level());
}

namespace {

// Every level starts a fresh tower: reaching one clears the whole stack.
class StandardRules final : public ModeRules {
protected:
    void ScoreLevelReached(SpawnController& board) const override {
        board.removingAllStack = true;
        board.ClearStack();
    }
};

// The plain rules: the tower only speeds up.
class SurvivalRules final : public ModeRules {};

// A countdown that removed lines add to; the game ends when it runs out.
class TimeTrialRules final : public ModeRules {
public:
    void Start(SpawnController& board) const override { board.StartCountdown(); }
    void Restart(SpawnController& board) const override {
        // The last game's countdown has ended, or would count the new one twice.
        board.ResetCountdown();
        board.StartCountdown();
    }
    void LineRemoved(SpawnController& board) const override {
        board.AddTime(board.timeChallengeTimeAdd);
    }
    void BatchRemoved(SpawnController& board, int lines) const override {
        const int added = lines * board.timeChallengeTimeAdd;
        if (added > 0) board.Emit(&BoardEvents::OnTimeAdded, added);
    }
};

// Targets of colour and count; only target bricks score, and a level is done when every
// target is, which clears the stack for the next level's targets.
class BrickPickRules final : public ModeRules {
public:
    void Start(SpawnController& board) const override { board.UpdateBrickPickColors(); }
    void ColourTowerPiece(ColoredMesh& mesh, engine::Color /*lineColour*/) const override {
        const int p =
            engine::Random::Range(0, static_cast<int>(FallingPatterns::fallingPatterns.size()));
        const bool r = engine::Random::Range(0, 2) == 1;
        const engine::Color colour = FallingPatterns::GetPatterColor(p, r);
        mesh.SetCubeColor(colour);
        mesh.SetInitialColor(colour);
    }
    bool PieceScores(SpawnController& board, GameObject* piece) const override {
        return board.CheckBrickPick(piece);
    }
    void LevelCheck(SpawnController& board) const override {
        if (board.removingAllStack) return;
        for (const auto& target : board.brickPickColors)
            if (target) return;
        board.LevelStep(LevelCause::Targets);
        board.removingAllStack = true;
        board.ClearStack();
        board.UpdateBrickPickColors();
    }
};

const StandardRules kStandardRules;
const SurvivalRules kSurvivalRules;
const TimeTrialRules kTimeTrialRules;
const BrickPickRules kBrickPickRules;

// The identifiers are settings of the game-service project and are kept as they are.
const GameMode kModes[] = {
    {SpawnControllerType::STANDARD, "standard", "STANDARD", "Every level starts a fresh tower", 0,
     "leaderboard_top_players_standard", nullptr, nullptr, "topScore", &kStandardRules},
    {SpawnControllerType::SURVIVAL, "survival", "SURVIVAL", "The tower only speeds up", 1000,
     "leaderboard_top_players_survival", "achievement_survival_mode_unlocked", "SURVIVOR",
     "topScoreSurvival", &kSurvivalRules},
    {SpawnControllerType::TIME_CHALLENGE, "time-trial", "TIME TRIAL",
     "Beat the clock: lines add time", 1250, "leaderboard_top_players_time_trial",
     "achievement_time_trial_mode_unlocked", "AGAINST THE CLOCK", "topScoreTimeChallenge",
     &kTimeTrialRules},
    {SpawnControllerType::BRICK_PICK, "brick-pick", "BRICK PICK", "Burst the bricks asked for",
     1500, "leaderboard_top_players_brick_pick", "achievement_brick_pick_mode_unlocked",
     "COLOUR HUNTER", "topScoreBrickPick", &kBrickPickRules},
};
static_assert(std::size(kModes) == kModeCount, "one entry per SpawnControllerType value");

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table.

std::span<const GameMode> GameModes() {
    return kModes;
}

const GameMode& GameModeAt(int index) {
    return index >= 0 && index < kModeCount ? kModes[index] : kModes[0];
}

const GameMode& GameModeOf(SpawnControllerType type) {
    return GameModeAt(static_cast<int>(type));
}

const GameMode* GameModeNamed(std::string_view cliName) {
    for (const GameMode& mode : kModes)
        if (cliName == mode.cliName) return &mode;
    return nullptr;
}

std::string GameModeNameList() {
    std::string list;
    for (const GameMode& mode : kModes) {
        if (!list.empty()) list += ", ";
        list += mode.cliName;
    }
    return list;
}

std::string UnlockText(const GameMode& mode) {
    const int index = static_cast<int>(&mode - kModes);
    if (mode.unlockScore <= 0 || index < 1) return {};
    return "Score " + std::to_string(mode.unlockScore) + " in " + kModes[index - 1].title +
           " to open " + mode.title;
}

std::array<int, kModeCount> ModeUnlockScores() {
    std::array<int, kModeCount> scores{};
    for (int m = 0; m < kModeCount; ++m)
        scores[static_cast<std::size_t>(m)] = kModes[m].unlockScore;
    return scores;
}

std::array<bool, kModeCount> ModesOpenFromStart() {
    std::array<bool, kModeCount> open{};
    for (int m = 0; m < kModeCount; ++m)
        open[static_cast<std::size_t>(m)] = kModes[m].unlockScore <= 0;
    return open;
}

// ---------------------------------------------------------------------------------------------
// The board's side of the mode rules: the TIME TRIAL countdown and the BRICK PICK targets.

void SpawnController::StartCountdown() {
    StopCoroutine(countdownRoutine_);
    countdownRoutine_ = StartCoroutine(TimeChallengeCountdown());
    Emit(&BoardEvents::OnCountdownStart);
}

void SpawnController::ResetCountdown() {
    timeChallengeremainingTime = startRemainingTime_;
}

void SpawnController::AddTime(int seconds) {
    timeChallengeremainingTime += seconds;
    Emit(&BoardEvents::OnTimeChange, timeChallengeremainingTime);
}

engine::Routine SpawnController::TimeChallengeCountdown() {
    // From 20 the display shows 00:20 at once, 00:00 after 20 s, and time is up after 21 s.
    // While paused the count stands still.
    while (!gameOver) {
        if (timeChallengeremainingTime >= 0) {
            if (!isStopped) {
                Emit(&BoardEvents::OnTimeChange, timeChallengeremainingTime);
                --timeChallengeremainingTime;
            }
            co_await engine::WaitForSeconds{1.0f};
        } else {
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
            Emit(&BoardEvents::OnTargetSet, i, 0);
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
