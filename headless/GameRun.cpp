/*
 * Turns command-line options into a run of the game and ties that run to the engine's frame loop.
 * The constructor installs the app's callbacks, Begin opens the files and loads the first scene,
 * and Finish writes the results on exit. In between, the hook before each frame feeds scripted
 * input and attaches this object to the current board, whose events then become trace lines.
 * Failures meet in one exit code: 2 for a refused start, 3 for a broken board, 1 for an output
 * that could not be written.
 */
#include "headless/GameRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/BoardBot.h"
#include "board/FallingLineSets.h"
#include "board/GameModes.h"
#include "board/SpawnController.h"
#include "data/DataManager.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "headless/Json.h"
#include "services/GameService.h"
#include "services/GameServiceCatalogue.h"
#include "services/LeaderBoardHandler.h"
#include "services/ServiceCallbacks.h"
#include "ui/SceneId.h"

namespace {

// Element m is the top score of mode m. Begin takes one copy before play and Summary another at
// the end, so the summary can show both.
std::vector<double> BestScores() {
    std::vector<double> scores;
    scores.reserve(kModeCount);
    for (int m = 0; m < kModeCount; ++m) scores.push_back(DataManager::Instance()->GetTopScore(m));
    return scores;
}

}  // namespace

const std::vector<engine::OptionRow>& GameRunOptionRows() {
    using engine::OptionGroup;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. An empty second field makes the option a switch. A new row also needs a branch
    // in ParseGameRunOptions: without one the option is accepted and has no effect.
    static const std::vector<engine::OptionRow> rows = {
        {"--mode", "M", "start straight in a game: " + GameModeNameList(), OptionGroup::Start},
        {"--bot", "", "a simple player drives the piece", OptionGroup::Game},
        {"--script", "FILE", "play timed input from FILE", OptionGroup::Game},
        {"--record", "FILE", "write the session's input as a --script file", OptionGroup::Game},
        {"--summary", "FILE|-", "at the end, write a JSON summary of the run", OptionGroup::Game},
        {"--trace", "FILE|-",
         "write each landing, removal, level change and game over as JSON lines",
         OptionGroup::Game},
        {"--labels", "FILE|-", "at the end, write the texts on screen with their boxes as JSON",
         OptionGroup::Game},
        {"--game-service", "S", "local (default) or offline", OptionGroup::Game},
        {"--pictures-dir", "DIR", "folder for shared pictures", OptionGroup::Game},
        {"--check", "", "check the board after every frame; a broken one exits with 3",
         OptionGroup::Game},
    };
    return rows;
}

// StartRecording writes this name after --mode in the replay line, and Summary reports it as the
// mode.
const char* ModeName(SpawnControllerType mode) {
    return GameModeOf(mode).cliName;
}

// Stops at the first bad argument and returns nothing, with the reason in error unless that is
// null. When an option is repeated, the last value wins.
std::optional<GameRunOptions> ParseGameRunOptions(const std::vector<std::string>& args,
                                                  std::string* error) {
    GameRunOptions options;
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so a value may hold more of them: --summary=a=b.json
        // gives the name --summary and the value a=b.json. args[i] itself stays whole for the
        // error message.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const engine::OptionRow* row = engine::FindOption(GameRunOptionRows(), name);
        if (!row) return fail("unknown option '" + args[i] + "'");
        // An option with an argument takes its value; a switch ignores one given as "=value".
        std::optional<std::string> v;
        if (!row->argument.empty()) {
            if (inlineValue)
                v = inlineValue;
            else if (i + 1 < args.size())
                v = args[++i];
            // Refuses both --trace= and a --trace that comes last. A following argument is taken
            // whatever it looks like, which lets a lone - through as a value.
            if (!v || v->empty()) return fail(name + " needs a value");
        }
        if (name == "--bot") {
            options.bot = true;
        } else if (name == "--check") {
            options.check = true;
        } else if (name == "--game-service" || name == "--pictures-dir") {
            if (name == "--pictures-dir") {
                options.picturesDir = *v;
            } else if (*v == "offline" || *v == "local") {
                // Assigned for both names, so a later local undoes an earlier offline.
                options.gameServiceOffline = *v == "offline";
            } else {
                return fail("unknown game service '" + *v + "' (local, offline)");
            }
        } else if (name == "--mode" || name == "--script" || name == "--summary" ||
                   name == "--trace" || name == "--record" || name == "--labels") {
            if (name == "--mode") {
                const GameMode* mode = GameModeNamed(*v);
                if (!mode) return fail("unknown mode '" + *v + "' (" + GameModeNameList() + ")");
                options.mode = mode->type;
            } else if (name == "--script") {
                options.script = *v;
            } else if (name == "--summary") {
                options.summary = *v;
            } else if (name == "--record") {
                options.record = *v;
            } else if (name == "--labels") {
                options.labels = *v;
            } else {
                options.trace = *v;
            }
        }
    }
    return options;
}

// The callbacks capture this, so the object must stay at its address and alive for as long as the
// app may call them. Whether to record is asked when the app starts, because recorder_ is still
// empty here and is set by Begin.
GameRun::GameRun(engine::App& app, GameRunOptions options)
    : app_(app), options_(std::move(options)) {
    app_.beforeFrame = [this] { BeforeFrame(); };
    app_.afterFrame = [this] { AfterFrame(); };
    app_.onExit = [this] { Finish(); };
    app_.onStart = [this] {
        if (recorder_) StartRecording();
    };
}

GameRun::~GameRun() {
    // recorder_ is still set here only if Finish did not get to it. The input recorder's callback
    // holds this, so it must be removed before the object goes.
    if (recorder_) engine::Input::SetRecorder({});
}

// The files are dealt with before the player data and the scene, so an unusable path ends the run
// before any of the game is loaded. Each refusal logs one line and sets exit code 2 for the caller
// to read through exitCode().
bool GameRun::Begin() {
    if (!options_.script.empty()) {
        std::string error;
        script_ = InputScript::Load(options_.script, &error);
        if (!script_) {
            QLOG_ERROR("input script: %s", error.c_str());
            exitCode_ = 2;
            return false;
        }
    }
    // With - the trace goes through stdio and trace_ stays empty; tracing() accepts either
    // destination.
    if (options_.trace == "-") {
        traceToStdout_ = true;
    } else if (!options_.trace.empty()) {
        engine::OutputError error;
        trace_ = engine::OutputFile::Create(options_.trace, &error);
        if (!trace_) {
            QLOG_ERROR("--trace: %s", error.message.c_str());
            exitCode_ = 2;
            return false;
        }
    }
    // The summary and the labels are written at the end; a path they can never go to is refused
    // before the run.
    for (const auto& [option, path] :
         {std::pair{"--summary", &options_.summary}, std::pair{"--labels", &options_.labels}}) {
        // An empty path means the option was not given, and - is standard output, so neither has a
        // file to check.
        if (path->empty() || *path == "-") continue;
        engine::OutputError error;
        if (engine::OutputTarget(*path, &error).empty()) {
            QLOG_ERROR("%s: %s", option, error.message.c_str());
            exitCode_ = 2;
            return false;
        }
    }
    if (!options_.record.empty()) {
        std::string error;
        recorder_ = InputRecorder::Open(options_.record, &error);
        if (!recorder_) {
            QLOG_ERROR("--record: %s", error.c_str());
            exitCode_ = 2;
            return false;
        }
    }
    DataManager* data = DataManager::Instance();
    if (!data->Initialized()) data->Initialize();
    // Copied after the data is initialised and before a scene is loaded, so these are the scores
    // the run began with.
    loadedBestScores_ = BestScores();
    if (options_.mode) data->SetCurrentSpawnControllerType(*options_.mode);
    // A headless run gives the same result on any machine: each step waits for the game
    // service's answers to the requests of earlier steps. Windowed play never waits.
    ServiceCallbacks::AwaitAnswers(app_.options().headless);
    // A run straight into a game skips the menu, whose first start signs in.
    if (options_.StartsInGame()) {
        if (LeaderBoardHandler* handler = LeaderBoardHandler::Instance()) handler->SignIn();
    }
    LoadScene(options_.StartsInGame() ? SceneId::GAME : SceneId::MAIN_MENU);
    return true;
}

// Gives the current scene's board, or null in a scene without one; the null is kept too until the
// next load. As the lookup runs once per load, the listener and the bot are added once to each
// board, and an event is not traced twice.
SpawnController* GameRun::Board() {
    engine::World& world = engine::World::Get();
    // Objects are rebuilt only by a scene load; look the board up again after each one.
    if (boardLoad_ != world.loadCount()) {
        // boardLoad_ starts at -1, which no count of loads equals, so the first call looks the
        // board up.
        boardLoad_ = world.loadCount();
        board_ = world.FindObjectOfType<SpawnController>();
        if (board_) {
            board_->AddListener(this);
            // The bot sits beside the board it plays and goes with its scene.
            if (options_.bot) board_->gameObject()->AddComponent<BoardBot>()->board = board_;
        }
    }
    return board_;
}

// Heads the recording with the command that replays it. For seed 7 in a window of 800 by 600
// without a mode or bot, the line reads: replay: quadrelle --headless --seed 7 --width 800
// --height 600 --script FILE --summary -, with the recording's own path for FILE.
void GameRun::StartRecording() {
    int w = 0, h = 0;
    app_.DrawableSize(w, h);
    const std::string seed = std::to_string(app_.seed());
    recorder_->Comment("quadrelle input script, recorded");
    recorder_->Comment("seed " + seed);
    std::string replay = "replay: quadrelle --headless --seed " + seed + " --width " +
                         std::to_string(w) + " --height " + std::to_string(h);
    if (options_.mode) replay += std::string(" --mode ") + ModeName(*options_.mode);
    if (options_.bot) replay += " --bot";
    recorder_->Comment(replay + " --script " + options_.record + " --summary -");
    recorder_->Comment("(with a data folder holding the same save file as this session had)");
    // Each record is stamped with the game time at which it arrives. The callback uses recorder_,
    // so it has to be taken out before recorder_ is reset, as Finish does.
    engine::Input::SetRecorder(
        [this](const engine::InputRecord& record) { recorder_->Add(engine::Time::time, record); });
}

void GameRun::BeforeFrame() {
    if (script_) {
        const engine::AppOptions& o = app_.options();
        // The second argument is the middle of the configured window: 800 by 600 gives (400, 300).
        script_->Feed(engine::Time::time, {o.width * 0.5f, o.height * 0.5f});
    }
    // Called for its effect: a board from a newly loaded scene gets its listener and bot before
    // the frame runs.
    Board();
}

void GameRun::AfterFrame() {
    if (!options_.check) return;
    SpawnController* board = Board();
    std::string why;
    if (board && !board->CheckInvariants(&why)) {
        QLOG_ERROR("board invariant broken at frame %lld: %s", app_.framesRun(), why.c_str());
        // Set before Quit, so that a failed write in Finish finds a code other than 0 and leaves
        // it alone.
        exitCode_ = 3;
        engine::Application::Quit();
    }
}

// Writes one line per call, and drops the text when no trace was asked for, so callers need not
// check first.
void GameRun::Trace(const std::string& json) {
    if (traceToStdout_) {
        std::fputs(json.c_str(), stdout);
        std::fputc('\n', stdout);
    } else if (trace_) {
        trace_->Write(json + "\n");
    }
}

void GameRun::WriteFailed(const char* option, const std::string& why) {
    QLOG_ERROR("%s: %s", option, why.c_str());
    // A broken board (--check) keeps its own code.
    if (exitCode_ == 0) exitCode_ = 1;
}

void GameRun::OnLanding(const FallingLineSets& set, int towerIndex) {
    // Leaves before the JSON is built, so a run without a trace does not pay for it.
    if (!tracing()) return;
    Trace(JsonObject()
              .Add("event", "landing")
              .Add("time", engine::Time::time)
              .Add("lines", static_cast<int>(set.fallingLines.size()))
              .Add("towerIndex", towerIndex)
              .str());
}

void GameRun::OnRemovalBatch(int lines, int scoreDelta) {
    if (!tracing()) return;
    Trace(JsonObject()
              .Add("event", "removal")
              .Add("time", engine::Time::time)
              .Add("lines", lines)
              .Add("scoreDelta", scoreDelta)
              .str());
}

void GameRun::OnLevelChange(int level, LevelCause cause) {
    // A new game's level 1 is where play starts, not a step.
    if (!tracing() || cause == LevelCause::NewGame) return;
    Trace(JsonObject()
              .Add("event", "level")
              .Add("time", engine::Time::time)
              .Add("level", level)
              .str());
}

void GameRun::OnGameOver(const char* endText) {
    // Kept even when nothing is traced, because Summary reports it. A null text becomes an empty
    // one, since a std::string cannot be made from a null pointer. A later game over replaces the
    // text of an earlier one.
    endText_ = endText ? endText : "";
    Trace(JsonObject()
              .Add("event", "gameOver")
              .Add("time", engine::Time::time)
              .Add("endText", endText_)
              .str());
}

namespace {

// Walks up the parents from the object itself, so an object counts as within itself; a null object
// is within nothing.
bool Within(const engine::GameObject* object, const engine::GameObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

// Every text the last frame showed, laid out afresh for the window as it is: the words, the box
// of their lines in window pixels (x right, y down; as wide as the words, centred in its rect
// as the text is) and whether it belongs to the card or panel in front (the focus scope on top).
std::vector<JsonObject> DrawnLabels(const engine::App& app) {
    int width = 0, height = 0;
    app.DrawableSize(width, height);
    engine::UISystem::Layout(width, height);
    const engine::UIFocusScope* top = engine::UINavigation::topScope();
    std::vector<JsonObject> labels;
    for (const engine::UIDrawItem& item : engine::UISystem::drawList()) {
        const engine::UIText* text = item.text;
        if (item.kind != engine::UIDrawItem::Kind::Text || !text || text->text.empty()) continue;
        // The item's and the text's own opacity multiply: 0.2 times 0.2 is 0.04 and the text is
        // left out as invisible, while 0.5 times 0.5 is 0.25 and it is listed.
        if (item.alpha * text->color.a < 0.05f) continue;
        const float lines =
            1.0f + static_cast<float>(std::count(text->text.begin(), text->text.end(), '\n'));
        // The line count is the number of newlines plus one. Two lines at font size 30, line
        // spacing 1.2 and pixel scale 2 are 144 pixels high.
        const float h = lines * text->fontSize * text->lineSpacing * item.pixelScale;
        const float w = text->PreferredWidth() * item.pixelScale;
        // Starts from centred, and the two tests below replace it. For a rect at x 100 that is 200
        // wide and words 80 wide, centred gives 160, left 100 and right 220. Centred words wider
        // than the rect stick out equally on both sides.
        float x = item.min.x + (item.size.x - w) * 0.5f;
        if (text->align == engine::TextAlign::Left) x = item.min.x;
        if (text->align == engine::TextAlign::Right) x = item.min.x + item.size.x - w;
        const float y = item.min.y + (item.size.y - h) * 0.5f;
        labels.push_back(JsonObject()
                             .Add("text", text->text)
                             .Add("x", static_cast<double>(x))
                             .Add("y", static_cast<double>(y))
                             .Add("w", static_cast<double>(w))
                             .Add("h", static_cast<double>(h))
                             .Add("front", top && Within(text->gameObject(), top->gameObject())));
    }
    return labels;
}

}  // namespace

// Works without a board too, as in the menu: the board's values are then 0 or false, while the
// player data and the run's own counts are still reported.
std::string GameRun::Summary() const {
    DataManager* data = DataManager::Instance();
    JsonObject o;
    o.Add("mode", ModeName(data->CurrentSpawnControllerType()));
    o.Add("scene", engine::World::Get().activeScene());
    // Every run has a seed (an unseeded one picks its own), so every summary can be replayed.
    o.Add("seed", app_.seed());
    o.Add("frames", app_.framesRun());
    o.Add("seconds", engine::Time::time);
    // Reads the pointer as it stands, since Board() is not const. Finish calls Board() first, so
    // that the pointer belongs to the scene now loaded.
    const SpawnController* board = board_;
    o.Add("score", board ? board->Score() : 0);
    o.Add("level", board ? board->Level() : 0);
    o.Add("gameOver", board && board->gameOver);
    o.Add("endText", endText_);
    o.Add("linesRemoved", board ? board->linesRemoved : 0);
    o.Add("batches", board ? board->batches : 0);
    o.Add("riseSpeed", board ? static_cast<double>(board->riseSpeed) : 0.0);
    o.Add("towerLines", board ? static_cast<int>(board->spawnedClones.size()) : 0);
    o.Add("loadedBestScores", loadedBestScores_);
    o.Add("bestScores", BestScores());
    o.Add("unlocked", std::vector<bool>(data->unlockedMods.begin(), data->unlockedMods.end()));
    o.Add("signedIn", GameService::Current().IsAuthenticated());
    // Lists the ids whose flag is set, in the order AchievementIds gives them.
    std::vector<std::string> confirmed;
    for (const std::string& id : AchievementIds())
        if (DataManager::HasAchievmentFlag(id)) confirmed.push_back(id);
    o.Add("achievements", confirmed);
    return o.str();
}

// The size written here is read the same way as the one DrawnLabels lays out for, so the boxes can
// be measured against it.
std::string GameRun::Labels() const {
    int width = 0, height = 0;
    app_.DrawableSize(width, height);
    return JsonObject()
        .Add("width", width)
        .Add("height", height)
        .Add("labels", DrawnLabels(app_))
        .str();
}

void GameRun::Finish() {
    // A scene may have been loaded since the last look-up; without this Summary could read a board
    // that went with its scene.
    Board();
    if (recorder_) {
        // Detached first, so no input can reach the recorder while it is being finished.
        engine::Input::SetRecorder({});
        std::string why;
        const bool recorded =
            app_.framesRun() > 0
                ? recorder_->Finish(engine::Time::time - engine::App::kFixedStep, &why)
                : recorder_->Close(&why);
        if (!recorded) WriteFailed("--record", why);
        recorder_.reset();
    }
    if (trace_) {
        engine::OutputError error;
        // The trace becomes a finished file only here. A failure is logged and the rest of the
        // outputs are still written.
        if (!trace_->Commit(&error)) WriteFailed("--trace", error.message);
        trace_.reset();
    }
    // Becomes true as soon as anything went to standard output, so one flush at the end checks the
    // trace, the summary and the labels together.
    bool toStdout = traceToStdout_;
    // The summary and the label list go the same way: `-` is standard output, else a file
    // written whole.
    const auto writeOut = [&](const std::string& path, const char* option,
                              const std::string& text) {
        const std::string line = text + "\n";
        if (path == "-") {
            std::fputs(line.c_str(), stdout);
            toStdout = true;
            return;
        }
        engine::OutputError error;
        if (!engine::WriteOutputFile(path, line.data(), line.size(), &error))
            WriteFailed(option, error.message);
    };
#if defined(__EMSCRIPTEN__)
    // A page's standard output is its console, among every other line there: a marker lets
    // whoever started the run find its summary.
    const std::string summaryMarker = options_.summary == "-" ? "quadrelle summary: " : "";
#else
    // Empty here, so a summary on standard output is a line of plain JSON.
    const std::string summaryMarker;
#endif
    if (!options_.summary.empty())
        writeOut(options_.summary, "--summary", summaryMarker + Summary());
    // Comes after the summary, so when both go to standard output the summary's line is first.
    if (!options_.labels.empty()) writeOut(options_.labels, "--labels", Labels());
    // Standard output closed or on a full disk: the lines did not arrive.
    if (toStdout && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        WriteFailed(options_.summary == "-"  ? "--summary"
                    : options_.labels == "-" ? "--labels"
                                             : "--trace",
                    std::string("cannot write to standard output: ") + std::strerror(errno));
}
