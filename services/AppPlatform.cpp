/*
 * Answers the game's requests to quit, open the store page and switch to fullscreen. Current picks
 * the installed platform or a desktop one that lives as long as the process, and the desktop
 * methods pass the work on to SDL, the application shell or, in a browser build, the world. The
 * headless methods log the request in place of carrying it out.
 */
#include "services/AppPlatform.h"

#include <SDL.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#ifndef QUADRELLE_PACKAGE_ID
#define QUADRELLE_PACKAGE_ID "com.quadrelle.game"
#endif

namespace {
AppPlatform* installed = nullptr;
}  // namespace

AppPlatform& AppPlatform::Current() {
    static DesktopAppPlatform desktop;
    return installed ? *installed : desktop;
}

void AppPlatform::Install(AppPlatform* platform) {
    installed = platform;
}

const std::string& PackageId() {
    // Kept in a static so that the returned reference stays valid until the program ends.
    static const std::string id = QUADRELLE_PACKAGE_ID;
    return id;
}

void DesktopAppPlatform::Quit() {
#if defined(__EMSCRIPTEN__)
    // A page cannot close its own tab, and a page that stopped would leave a still picture:
    // the player leaves the game by leaving the page, and QUIT goes back to the menu.
    QLOG_INFO("quit requested: a page stays open, back to the menu");
    // The application's first scene is its menu.
    engine::World::Get().LoadScene(0);
#else
    QLOG_INFO("quit requested");
    engine::Application::Quit();
#endif
}

std::string DesktopAppPlatform::StoreWebAddress(const std::string& packageId) {
    return "https://play.google.com/store/apps/details?id=" + packageId;
}

bool DesktopAppPlatform::OpenStorePage(const std::string& packageId) {
    const std::string address = StoreWebAddress(packageId);
    // SDL_OpenURL returns 0 when the request was handed over, which does not prove that a page
    // appeared.
    if (SDL_OpenURL(address.c_str()) != 0) {
        QLOG_WARN("could not open %s: %s", address.c_str(), SDL_GetError());
        return false;
    }
    QLOG_INFO("opened %s", address.c_str());
    return true;
}

bool HeadlessAppPlatform::OpenStorePage(const std::string& packageId) {
    const std::string address = StoreWebAddress(packageId);
    // Notes the full web address, where RecordingAppPlatform notes the bare package id.
    openedStorePages.push_back(address);
    QLOG_INFO("headless run: not opening %s", address.c_str());
    return true;
}

bool DesktopAppPlatform::SetFullscreen(bool on) {
    engine::App* app = engine::App::current();
    if (!app) {
        QLOG_WARN("no application window to make %s", on ? "fullscreen" : "windowed");
        return false;
    }
    return app->SetFullscreen(on);
}

bool DesktopAppPlatform::Fullscreen() const {
    const engine::App* app = engine::App::current();
    // Without a running application this reports windowed.
    return app && app->fullscreen();
}

bool HeadlessAppPlatform::SetFullscreen(bool on) {
    QLOG_INFO("headless run: no window to make %s", on ? "fullscreen" : "windowed");
    return false;
}
