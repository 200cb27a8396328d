// Sharing in a web page: the card goes to the player as a download, or to the system's share
// sheet where the browser offers one for images (phones), and the text to the clipboard. Links
// open as on the desktop, which in a page (SDL_OpenURL) is a new tab. The image is first written
// to the page's own files (ImageFolder), from which the download is made.
#pragma once

#include <string>
#include <utility>

#include "services/SharePlatform.h"

class WebSharePlatform : public DesktopSharePlatform {
public:
    explicit WebSharePlatform(std::string folder) : DesktopSharePlatform(std::move(folder)) {}
    bool SendImage(const std::string& path, const std::string& text, std::string* why) override;
    std::pair<std::string, std::string> SentMessage(const std::string& path) const override;
    std::pair<std::string, std::string> SendFailedMessage(const std::string& path) const override;

private:
    // How the last image went: to the share sheet, else as a download.
    bool sheet_ = false;
};
