// Quadrelle: builds the application shell, registers the scenes and runs the first one. The
// game's own options (--mode, --bot, --script, --summary, --trace, --labels, --check) start a
// game run; --game-service and --pictures-dir choose how the desktop's platform services behave;
// --help and --version answer and exit.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/DesktopServices.h"
#include "board/GameModes.h"
#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/System.h"
#include "headless/GameRun.h"
#include "scenes/Scenes.h"

namespace {

constexpr const char* kUsage = R"(Usage: quadrelle [options]

Without options the game opens its window in the main menu.

  --mode M              start straight in a game: {modes}
  --headless            no window: render offscreen, then exit
  --frames N            how long a run lasts, in 1/60 s steps
  --seconds S           how long a run lasts, in seconds of game time
  --seed S              seed the game's random source, so that a run replays exactly
  --screenshot FILE     write the last frame of a headless run as a PNG
  --width W --height H  window or offscreen size in pixels
  --msaa N              multisampling samples per pixel (0..16)
  --null-renderer       headless without any GL context
  --data-dir DIR        folder for the save file and preferences
  --assets DIR          the game's asset folder
  --bot                 a simple player drives the piece
  --script FILE         play timed input from FILE
  --record FILE         write the session's input as a --script file
  --summary FILE|-      at the end, write a JSON summary of the run
  --trace FILE|-        write each landing, removal, level change and game over as JSON lines
  --labels FILE|-       at the end, write the texts on screen with their boxes as JSON
  --game-service S      local (default) or offline
  --pictures-dir DIR    folder for shared pictures
  --check               check the board after every frame; a broken one exits with 3
  --help                show this text and exit
  --version             show the version and exit

Output files (--screenshot, --summary, --trace, --labels, --record) are regular files put in
place whole; a path that is not one (a device, a folder) is refused.

Exit codes: 0, 1 when start-up failed or an output file could not be written, 2 for a bad
command line (a refused output path included) or no asset folder, 3 for a broken board under
--check.
)";

// The usage with the modes' command-line names, from the mode table.
std::string Usage() {
    std::string text = kUsage;
    const std::string marker = "{modes}";
    if (const auto at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), GameModeNameList());
    return text;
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
    engine::App app(argc, argv);
    if (!app.error().empty()) return app.Run();
    std::string error;
    auto options = ParseGameRunOptions(app.extraArgs(), &error);
    if (!options) {
        QLOG_ERROR("%s", error.c_str());
        return 2;
    }
    // The save file is read before the first scene, so its folder is needed now.
    if (!app.options().dataDir.empty())
        engine::DataPath::SetPersistentDataPath(app.options().dataDir);
    DesktopServices services({engine::DataPath::persistentDataPath(), options->gameServiceOffline,
                              options->picturesDir, app.options().headless});
    RegisterScenes();
    GameRun run(app, *options);
    services.SettleAtExit(app);
    if (!run.Begin()) return run.exitCode();
    const int code = app.Run();
    return code != 0 ? code : run.exitCode();
}
