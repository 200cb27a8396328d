// The table of game modes: one entry per mode with everything the rest of the game says about
// it (its names, its menu line, what opens it, where its best is kept and reported) and the
// rules that set it apart. The menu's mode card, the HUD, the results, the game service's
// catalogue, the store, the run summary and --mode all read it; adding a mode is an entry here,
// its rules beside it, its value in SpawnControllerType.h and its member in the save record.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "board/SpawnControllerType.h"
#include "engine/core/Color.h"

class ColoredMesh;
class SpawnController;
namespace engine {
class GameObject;
}

// What sets a mode apart, as hooks the board calls at fixed points of a game. The defaults are
// the plain game's: every piece scores, and the score passing its threshold is a level.
class ModeRules {
public:
    virtual ~ModeRules() = default;
    // The game's first tower stands (Start), or a new game begins in place (Restart, after the
    // board's own reset).
    virtual void Start(SpawnController& /*board*/) const {}
    virtual void Restart(SpawnController& board) const { Start(board); }
    // The colour of a fresh tower line's piece; lineColour is the tower's gradient.
    virtual void ColourTowerPiece(ColoredMesh& mesh, engine::Color lineColour) const;
    // Lines removed: each piece of them (whether it scores), each line, then the whole batch.
    virtual bool PieceScores(SpawnController& /*board*/, engine::GameObject* /*piece*/) const {
        return true;
    }
    virtual void LineRemoved(SpawnController& /*board*/) const {}
    virtual void BatchRemoved(SpawnController& /*board*/, int /*lines*/) const {}
    // After every removal batch: whether the game steps to the next level, and the step.
    virtual void LevelCheck(SpawnController& board) const;

protected:
    // What follows a level reached by score; by default the next threshold is set.
    virtual void ScoreLevelReached(SpawnController& board) const;
};

struct GameMode {
    SpawnControllerType type;
    // For --mode and the run summary.
    const char* cliName;
    // As the screens show it.
    const char* title;
    // The line under the title on the menu's mode card.
    const char* description;
    // The best score in the mode before it that opens it; 0: open from the start.
    int unlockScore;
    // The game service's leaderboard of the mode, and the achievement for opening it (with its
    // title; none for a mode open from the start).
    const char* leaderboardId;
    const char* unlockAchievementId;
    const char* unlockAchievementTitle;
    // The member of the save record that keeps the mode's best score.
    const char* saveMember;
    const ModeRules* rules;
};

// Every mode, in SpawnControllerType order.
std::span<const GameMode> GameModes();
// The entry of a mode; a value outside the table reads as the first mode.
const GameMode& GameModeOf(SpawnControllerType type);
const GameMode& GameModeAt(int index);
// The mode with a command-line name, or null.
const GameMode* GameModeNamed(std::string_view cliName);
// The command-line names, comma separated: "standard, survival, ...".
std::string GameModeNameList();
// "Score 1000 in STANDARD to open SURVIVAL"; empty for a mode open from the start.
std::string UnlockText(const GameMode& mode);

std::array<int, kModeCount> ModeUnlockScores();
std::array<bool, kModeCount> ModesOpenFromStart();
