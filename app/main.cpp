// Quadrelle: builds the application shell, registers the scenes and runs the first one. The
// game's own options (--mode, --bot, --script, --summary, --trace, --check) start a game run;
// --game-service and --pictures-dir choose how the desktop's platform services behave.
#include <malloc.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "headless/GameRun.h"
#include "scenes/Scenes.h"
#include "services/DesktopServices.h"

int main(int argc, char** argv) {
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
