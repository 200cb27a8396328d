// Quadrelle: builds the application shell, registers the scenes and runs the first one. The
// game's own options (--mode, --bot, --script, --summary, --trace, --labels, --check) start a
// game run; --game-service and --pictures-dir choose how the desktop's platform services behave;
// --help and --version answer and exit.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/System.h"
#include "headless/GameRun.h"
#include "scenes/Scenes.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

constexpr const char* kUsageHead = R"(Usage: quadrelle [options]

Without options the game opens its window in the main menu.

)";

constexpr const char* kUsageTail = R"(
Output files (--screenshot, --summary, --trace, --labels, --record) are regular files put in
place whole; a path that is not one (a device, a folder) is refused.

Exit codes: 0, 1 when start-up failed or an output file could not be written, 2 for a bad
command line (a refused output path included) or no asset folder, 3 for a broken board under
--check.
)";

// The --help text: the shell's options and the game's, from the tables their parsers read.
std::string Usage() {
    std::vector<engine::OptionRow> rows = engine::ShellOptions();
    const std::vector<engine::OptionRow>& game = GameRunOptionRows();
    rows.insert(rows.end(), game.begin(), game.end());
    rows.push_back({"--help", "", "show this text and exit", engine::OptionGroup::Information});
    rows.push_back(
        {"--version", "", "show the version and exit", engine::OptionGroup::Information});
    return kUsageHead + engine::FormatOptionList(std::move(rows)) + kUsageTail;
}

// --help and --version answer before anything starts: no window, no sound, no data folder.
bool AnsweredInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage().c_str(), stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quadrelle %s\n", QUADRELLE_VERSION);
            return true;
        }
    }
    return false;
}

// One start of the game: the shell, the game's options, the desktop's services and the run, made
// in this order and taken down in the reverse.
struct Game {
    Game(int argc, char** argv) : app(argc, argv) {}
    engine::App app;
    std::optional<GameRunOptions> options;
    std::optional<DesktopServices> services;
    std::optional<GameRun> run;
};

#if defined(__EMSCRIPTEN__)
// One frame of the page, called by the browser's animation callback. At the end of a run (one
// with --frames or --seconds) the callbacks stop and the run ends as elsewhere, its window (the
// canvas's context) closed.
void PageFrame(void* data) {
    Game& game = *static_cast<Game*>(data);
    if (game.app.RunFrame()) return;
    emscripten_cancel_main_loop();
    const int code = game.app.Finish();
    QLOG_INFO("the game has ended (exit code %d)", code != 0 ? code : game.run->exitCode());
}
#endif

}  // namespace

int main(int argc, char** argv) {
    engine::os::UseParentConsole();
    if (AnsweredInformationOption(argc, argv)) return 0;
#if defined(__GLIBC__)
    // Every thread here (the drivers', the sound device opening, the fonts loading, the game
    // service's worker) allocates little and seldom: one malloc arena for all of them, instead
    // of one per thread each holding its own freed memory, keeps 2 MiB off the peak.
    mallopt(M_ARENA_MAX, 1);
#endif
#if defined(__EMSCRIPTEN__)
    // A page's main returns to the browser before the first frame, which the browser then asks
    // for: the game outlives main.
    Game& game = *new Game(argc, argv);
#else
    Game game(argc, argv);
#endif
    engine::App& app = game.app;
    if (!app.error().empty()) return app.Run();
    std::string error;
    game.options = ParseGameRunOptions(app.extraArgs(), &error);
    if (!game.options) {
        QLOG_ERROR("%s", error.c_str());
        return 2;
    }
    // The save file is read before the first scene, so its folder is needed now.
    if (!app.options().dataDir.empty())
        engine::DataPath::SetPersistentDataPath(app.options().dataDir);
    game.services.emplace(DesktopServices::Options{
        engine::DataPath::persistentDataPath(), game.options->gameServiceOffline,
        game.options->picturesDir, app.options().headless});
    RegisterScenes();
    game.run.emplace(app, *game.options);
    game.services->SettleAtExit(app);
    if (!game.run->Begin()) return game.run->exitCode();
#if defined(__EMSCRIPTEN__)
    if (const int code = app.Start(); code != 0) return code;
    // Every frame from the browser's animation callback, at the display's pace: no loop here.
    emscripten_set_main_loop_arg(PageFrame, &game, 0, false);
    return 0;
#else
    const int code = app.Run();
    return code != 0 ? code : game.run->exitCode();
#endif
}
