// The game's side of a headless run: the options the engine's shell leaves to the game (--mode,
// --bot, --script, --summary, --trace, --check), the scripted input and the bot fed before each
// frame, the trace written as things happen, and the JSON summary at the end.
//
// The options are the rows of GameRunOptionRows, which --help lists beside the shell's. More on
// some of them:
// --script FILE     timed input, one event per line (see InputScript).
// --summary FILE|-  one JSON object at the end of the run (with `scene`, the scene shown last).
// --labels FILE|-   at the end, the texts the last frame shows: one JSON object with the window's
//                   `width` and `height` and `labels`, each with its `text`, the box of its lines
//                   in window pixels (`x`, `y` from the top left, `w`, `h`) and `front`, whether it
//                   is on the card or panel in front (the one the keys' focus is on).
// The files of --summary, --trace, --labels and --record are regular files put in place whole at
// the end (engine/platform/OutputFile.h): a path the run cannot write (a device, a folder, a
// missing folder) ends the start with exit code 2, a write that fails (a full disk) the run with 1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardEvents.h"
#include "board/SpawnControllerType.h"
#include "engine/app/CommandLine.h"
#include "engine/platform/OutputFile.h"
#include "headless/InputRecorder.h"
#include "headless/InputScript.h"

namespace engine {
class App;
}
class SpawnController;

struct GameRunOptions {
    std::optional<SpawnControllerType> mode;
    bool bot = false;
    std::string script;
    std::string summary;
    std::string trace;
    std::string record;
    std::string labels;
    bool check = false;
    bool gameServiceOffline = false;
    std::string picturesDir;

    // True when the run starts in the game scene; without --mode it starts in the menu.
    bool StartsInGame() const { return mode.has_value(); }
};

// The game's options, as the parser below reads them and --help lists them.
const std::vector<engine::OptionRow>& GameRunOptionRows();
// Reads the game's options from the arguments the shell did not know.
std::optional<GameRunOptions> ParseGameRunOptions(const std::vector<std::string>& args,
                                                  std::string* error);
const char* ModeName(SpawnControllerType mode);

class GameRun : public BoardEvents {
public:
    GameRun(engine::App& app, GameRunOptions options);
    ~GameRun() override;

    // Loads the player data and the first scene; false (with a log line) when a file is unusable.
    bool Begin();
    int exitCode() const { return exitCode_; }

    void OnLanding(const FallingLineSets& set, int towerIndex) override;
    void OnRemovalBatch(int lines, int scoreDelta) override;
    void OnLevelChange(int level, LevelCause cause) override;
    void OnGameOver(const char* endText) override;

    // The summary as one JSON object.
    std::string Summary() const;
    // What --labels writes.
    std::string Labels() const;

private:
    void BeforeFrame();
    void AfterFrame();
    void Finish();
    void StartRecording();
    SpawnController* Board();
    void Trace(const std::string& json);
    bool tracing() const { return traceToStdout_ || trace_; }
    // Reports a file of the run that could not be written (one log line) and sets exit code 1.
    void WriteFailed(const char* option, const std::string& why);

    engine::App& app_;
    GameRunOptions options_;
    std::optional<InputScript> script_;
    std::unique_ptr<InputRecorder> recorder_;
    // The trace file, or nothing with traceToStdout_ for "-".
    std::unique_ptr<engine::OutputFile> trace_;
    bool traceToStdout_ = false;
    SpawnController* board_ = nullptr;
    int boardLoad_ = -1;
    std::vector<double> loadedBestScores_;
    std::string endText_;
    int exitCode_ = 0;
};
