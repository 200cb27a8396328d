/*
 * Creates the game service, sharing and application platforms, and publishes them through the
 * global Install calls as raw pointers. This object keeps ownership, so its destructor clears
 * those pointers before the objects go. SettleAtExit captures this object in the app's exit
 * callback, so it must still exist when that callback runs.
 */
#include "app/DesktopServices.h"

#include "engine/app/App.h"
#include "services/GameServiceCatalogue.h"
#include "services/ServiceCallbacks.h"
#include "services/WebSharePlatform.h"

DesktopServices::DesktopServices(const Options& options) {
    LocalGameService::Options service;
    service.databasePath = options.dataDir + "/gameservice.db";
    service.offline = options.offline;
    service.leaderboards = LeaderboardIds();
    service.achievements = AchievementIds();
    gameService_ = std::make_unique<LocalGameService>(std::move(service));
    gameService_->SetPresenter(&screens_);
    GameService::Install(gameService_.get());

    const std::string folder =
        options.picturesDir.empty() ? FindPicturesFolder() : options.picturesDir;
    if (options.headless) {
        share_ = std::make_unique<RecordingSharePlatform>(folder);
        app_ = std::make_unique<HeadlessAppPlatform>();
        AppPlatform::Install(app_.get());
    } else {
#if defined(__EMSCRIPTEN__)
        share_ = std::make_unique<WebSharePlatform>(folder);
#else
        share_ = std::make_unique<DesktopSharePlatform>(folder);
#endif
    }
    SharePlatform::Install(share_.get());
}

DesktopServices::~DesktopServices() {
    // app_ exists only in headless runs; otherwise the installed platform is not this object's to
    // remove.
    if (app_) AppPlatform::Install(nullptr);
    SharePlatform::Install(nullptr);
    GameService::Install(nullptr);
    // Destroyed ahead of the other members, so the screens it presents through still exist.
    gameService_.reset();
}

void DesktopServices::SettleAtExit(engine::App& app) {
    std::function<void()> next = std::move(app.onExit);
    app.onExit = [this, next = std::move(next)] {
        gameService_->WaitIdle();
        ServiceCallbacks::DeliverAll();
        if (next) next();
    };
}
