// The game run in the test's own process as its main runs it, on SDL's offscreen video driver
// with a dummy sound device.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "engine/app/App.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"
#include "headless/GameRun.h"
#include "scenes/Scenes.h"

namespace testing_support {

// Runs the game in this process as main does, calling atStep before each step of the world
// (after GameRun's own hook) with the number of steps run so far.
inline int RunSession(std::vector<std::string> words,
                      const std::function<void(long long)>& atStep) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // An offscreen window never has the focus; SDL holds pad events back from such a window.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::vector<char*> argv{const_cast<char*>("quadrelle")};
    for (std::string& w : words) argv.push_back(w.data());
    engine::App app(static_cast<int>(argv.size()), argv.data());
    if (!app.error().empty()) return 2;
    std::string error;
    auto options = ParseGameRunOptions(app.extraArgs(), &error);
    if (!options) return 2;
    engine::DataPath::SetPersistentDataPath(app.options().dataDir);
    engine::Preferences::Unload();
    // The platform services as the game's main makes them.
    DesktopServices services({app.options().dataDir, options->gameServiceOffline,
                              options->picturesDir, app.options().headless});
    RegisterScenes();
    GameRun run(app, *options);
    services.SettleAtExit(app);
    if (!run.Begin()) return run.exitCode();
    auto gameHook = app.beforeFrame;
    app.beforeFrame = [&] {
        gameHook();
        if (atStep) atStep(app.framesRun());
    };
    const int code = app.Run();
    return code != 0 ? code : run.exitCode();
}

}  // namespace testing_support
