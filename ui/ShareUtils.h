// Screenshot sharing for the screen it sits on (the game-over screen, the menu): it raises
// screenShotStartEvent so the screen can switch to its share card, waits until that frame has
// been drawn, reads the screen, raises screenShotEndEvent, and sends the picture with a short text
// through the platform (SharePlatform). The image file is written once per capture series: the
// first share after Reset writes it, later ones send the same file. The capture is served at the
// end of the step that asked for it, however many steps the shown frame runs. A failure goes to
// the log and to a toast with a short reason ("IMAGE NOT SAVED: DISK FULL"), as a success shows
// where the picture went.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ScreenCapture.h"

class ShareUtils : public engine::Component {
public:
    static constexpr const char* APP_NAME = "Quadrelle";
    // The image file's name in the platform's image folder.
    static constexpr const char* IMAGE_FILE = "/tessellon3d.png";

    // Listeners run in subscription order.
    std::vector<std::function<void()>> screenShotStartEvent;
    std::vector<std::function<void()>> screenShotEndEvent;
    // The last captured screen, 8-bit RGB.
    engine::Image mScreenImage;
    // Set once the image file has been written for the current capture series.
    bool hasSavedPng = false;
    bool HasSavedPng() const { return hasSavedPng; }
    // The score the share text tells; 0 or less tells none.
    int score = 0;

    // Drops the captured image and starts a new capture series.
    void Reset();
    void ScreenshotEncodeAndShare(int score);
    // Captures the screen at the end of this frame, nothing else.
    void ScreenshotEncode();
    void ShareImage();
    std::string getExternalAndroidPath() const;
    // Opens the maker's social page: the social app's link first, its web address if that fails.
    // False (logged) when neither opened.
    bool LikeApp();

    static bool HasPermission();
    static bool CheckRequestPermission();

    // The share text for a score.
    static std::string ShareText(int score);
    // The store page's web address.
    static std::string StoreLink();
    // Why the image file could not be written, from the errno of the failing step: a few words,
    // upper-case, for the toast ("FOLDER NOT WRITABLE", "DISK FULL", "NOT A FOLDER"...).
    static std::string NotSavedReason(int errnoValue);

    // Share sequences started and sends made; for tests and tools.
    int sharesStarted = 0;
    int sendsMade = 0;

private:
    engine::Routine ShareSequence();
    engine::Routine CaptureSequence();
    engine::Routine SendSequence();
    // Writes the PNG of mScreenImage to path; false with why (the log's line) and reason (the
    // toast's) on failure.
    bool WriteImage(const std::string& path, std::string* why, std::string* reason);
};
