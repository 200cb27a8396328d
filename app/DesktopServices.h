// The desktop's platform services, made and installed for the run and taken down at its end:
// the local game service with its screens, sharing into the pictures folder and the application
// platform. Headless runs open nothing outside: they share through the recording twin (no
// clipboard, no browser for the social page) and note the store page instead of opening it.
#pragma once

#include <memory>
#include <string>

#include "services/AppPlatform.h"
#include "services/LocalGameService.h"
#include "services/SharePlatform.h"
#include "ui/GameServiceScreens.h"

namespace engine {
class App;
}
class DesktopServices {
public:
    struct Options {
        // The data folder; gameservice.db lives there.
        std::string dataDir;
        // Every sign-in fails.
        bool offline = false;
        // Where shared images go; the user's pictures folder when empty.
        std::string picturesDir;
        bool headless = false;
    };

    explicit DesktopServices(const Options& options);
    // Uninstalls everything; queued game-service writes are finished first.
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    LocalGameService& gameService() { return *gameService_; }
    // At the end of app's run, before what it does then already (the run's summary): lets the
    // game service finish its work and delivers the completions still on their way, so that a
    // run ends with everything the service confirmed.
    void SettleAtExit(engine::App& app);

private:
    GameServiceScreens screens_;
    std::unique_ptr<LocalGameService> gameService_;
    std::unique_ptr<SharePlatform> share_;
    // Headless runs only; windowed ones keep the desktop's.
    std::unique_ptr<AppPlatform> app_;
};
