// The platform's application services the menu needs: quitting the application and opening the
// store page of the game. A narrow seam with one implementation per platform and a recording twin
// for tests. The desktop quits by ending the frame loop (the loop then shuts the world down as on
// a closed window; preferences and the save file are written when they change, never at quit) and
// opens the store's web page with the system browser. A phone build opens its store app instead.
#pragma once

#include <string>
#include <vector>

class AppPlatform {
public:
    virtual ~AppPlatform() = default;
    // Ends the application after the current frame.
    virtual void Quit() = 0;
    // Opens the store page of the package; false (with a log line) when nothing could open it.
    virtual bool OpenStorePage(const std::string& packageId) = 0;
    // The back key (Esc, a pad's B) on an open dialog of the exit flow: true where it cancels the
    // dialog as the dialog's cancel button does (the desktop's convention), false where it goes on
    // to what the back key does on the screen under it, as a phone's back button does.
    virtual bool BackKeyCancelsDialogs() const { return false; }
    // Fullscreen on or off at once, kept for the next start where the platform keeps it; false
    // (with a log line) when it could not be done. Platforms without windows have none.
    virtual bool SetFullscreen(bool /*on*/) { return false; }
    virtual bool Fullscreen() const { return false; }

    // The platform in use; the desktop one unless a platform build (or a test) installs another.
    static AppPlatform& Current();
    // Installs a platform, or the desktop one again with nullptr. The caller keeps ownership.
    static void Install(AppPlatform* platform);
};

// The package id of the application on the store; a setting of the build.
const std::string& PackageId();

class DesktopAppPlatform : public AppPlatform {
public:
    void Quit() override;
    // Opens StoreWebAddress(packageId) in the browser.
    bool OpenStorePage(const std::string& packageId) override;
    bool BackKeyCancelsDialogs() const override { return true; }
    // The game's window, through the application shell (F11 does the same).
    bool SetFullscreen(bool on) override;
    bool Fullscreen() const override;
    // The web page of the package on the store.
    static std::string StoreWebAddress(const std::string& packageId);
};

// Headless runs: quits as the desktop does but opens no browser. A store page asked for is noted
// and logged, and answered as opened, as the recording share platform answers its sends, so that
// a headless run takes the same path through the game as a windowed one.
class HeadlessAppPlatform : public DesktopAppPlatform {
public:
    bool OpenStorePage(const std::string& packageId) override;
    // No window is shown: fullscreen is refused with a log line.
    bool SetFullscreen(bool on) override;
    bool Fullscreen() const override { return false; }
    // The web addresses that a windowed run would have opened.
    std::vector<std::string> openedStorePages;
};

// Records what was asked of it and does nothing else.
class RecordingAppPlatform : public AppPlatform {
public:
    int quits = 0;
    std::vector<std::string> openedStorePages;
    bool openSucceeds = true;
    // The desktop's back key unless a test asks for the touch platform's.
    bool backKeyCancelsDialogs = true;

    void Quit() override { ++quits; }
    bool OpenStorePage(const std::string& packageId) override {
        openedStorePages.push_back(packageId);
        return openSucceeds;
    }
    bool BackKeyCancelsDialogs() const override { return backKeyCancelsDialogs; }
    // Each asked-for state, in order; the state follows only when fullscreenWorks.
    std::vector<bool> fullscreenAsked;
    bool fullscreenWorks = true;
    bool fullscreen = false;
    bool SetFullscreen(bool on) override {
        fullscreenAsked.push_back(on);
        if (fullscreenWorks) fullscreen = on;
        return fullscreenWorks;
    }
    bool Fullscreen() const override { return fullscreen; }
};
