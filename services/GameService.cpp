/*
 * Holds the pointer to the installed game service and supplies the one that refuses everything
 * when there is none. Refusals go through ServiceCallbacks rather than straight to the callback,
 * so callers see the same late answer as from a working service.
 */
#include "services/GameService.h"

#include <utility>

#include "services/ServiceCallbacks.h"

namespace {
GameService*& Installed() {
    static GameService* service = nullptr;
    return service;
}
}  // namespace

GameService& GameService::Current() {
    static UnavailableGameService none;
    GameService* s = Installed();
    return s ? *s : none;
}

void GameService::Install(GameService* service) {
    Installed() = service;
}

void GameService::LoadAchievements(AchievementsLoaded done) {
    // Calling an empty std::function throws, so a request without a callback is dropped before
    // anything is posted.
    if (!done) return;
    ServiceCallbacks::Post(ServiceCallbacks::RequestFrame(),
                           [done = std::move(done)] { done(false, {}); });
}

void UnavailableGameService::Authenticate(Completion done) {
    ServiceCallbacks::Complete(done, false);
}

void UnavailableGameService::ReportScore(std::int64_t, const std::string&, Completion done) {
    ServiceCallbacks::Complete(done, false);
}

void UnavailableGameService::ReportProgress(const std::string&, double, Completion done) {
    ServiceCallbacks::Complete(done, false);
}
