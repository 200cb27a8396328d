#include "services/GameService.h"

namespace {
GameService*& Installed() {
    static GameService* service = nullptr;
    return service;
}
}  // namespace

GameService& GameService::Current() {
    static DesktopGameService desktop;
    GameService* s = Installed();
    return s ? *s : desktop;
}

void GameService::Install(GameService* service) { Installed() = service; }
