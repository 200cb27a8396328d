// Quadrelle: builds the application shell, registers the scenes and runs the first one. The
// game's own options (--mode, --bot, --script, --summary, --trace, --check) start a game run.
#include "engine/App.h"
#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "headless/GameRun.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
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
    RegisterScenes();
    GameRun run(app, *options);
    if (!run.Begin()) return run.exitCode();
    const int code = app.Run();
    return code != 0 ? code : run.exitCode();
}
