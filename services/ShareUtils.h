// Screenshot sharing of the game-over screen and the menu. The desktop build keeps the capture
// events and the captured-image state so the screens can prepare for a picture; handing the
// picture to a share sheet is a platform service.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"

class ShareUtils : public engine::Component {
public:
    // Raised before the capture frame is drawn, and after the capture has been read.
    std::vector<std::function<void()>> screenShotStartEvent;
    std::vector<std::function<void()>> screenShotEndEvent;

    bool hasCapturedImage = false;
    bool isImageSaved = false;

    // Captures the screen and hands it to the platform's share sheet, with the score in the text
    // (-1: none). The desktop build has no share sheet yet: nothing is captured or sent.
    void ScreenshotEncodeAndShare(int /*score*/) {}

    // Clears the captured image and the saved-image flag.
    void Reset() {
        hasCapturedImage = false;
        isImageSaved = false;
    }
};
