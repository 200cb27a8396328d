/*
 * Shares an image with its text and opens links through one process-wide platform object, and
 * works out which folder pictures belong in. Current returns the installed object, or a shared
 * recording one when none is installed, so a caller needs no null check. The desktop object goes
 * through SDL, while the recording one only keeps lists of what it was asked. Both report failure
 * by returning false and filling why when it is not null.
 */
#include "services/SharePlatform.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

SharePlatform*& Installed() {
    static SharePlatform* platform = nullptr;
    return platform;
}

bool IsWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

// "$HOME/Pictures" or "/abs/path", quoted as the user-dirs file writes it.
std::optional<std::string> UserDirsPictures(const std::string& contents, const std::string& home) {
    std::istringstream in(contents);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        const auto start = line.find_first_not_of(" \t");
        // The key must be the first text on the line, so a line commented out with # is passed
        // over.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return std::nullopt;
            // Drops the five characters of $HOME: with home "/home/u", "$HOME/Pictures" becomes
            // "/home/u/Pictures".
            value = home + value.substr(5);
        }
        // The first line with the key decides: a relative value ends the search with nothing, and
        // the caller uses its default.
        if (!value.empty() && value.front() == '/') return value;
        return std::nullopt;
    }
    return std::nullopt;
}

// Keeps the last remaining character, so "/" stays "/" while "/a//" becomes "/a".
std::string TrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

SharePlatform& SharePlatform::Current() {
    static RecordingSharePlatform recording;
    SharePlatform* p = Installed();
    return p ? *p : recording;
}

// Keeps the bare pointer and never deletes it, so the object must outlive its use; null brings the
// recording platform back.
void SharePlatform::Install(SharePlatform* platform) {
    Installed() = platform;
}

// Tries the environment variable, then the user-dirs file, then Pictures under home. Both lookups
// are passed in, so the order can be exercised without the real environment or disk.
std::string FindPicturesFolder(
    const std::function<std::optional<std::string>(const char*)>& getenv,
    const std::function<std::optional<std::string>(const std::string&)>& readFile) {
    const std::string home = getenv("HOME").value_or("");
    if (auto env = getenv("XDG_PICTURES_DIR"); env && !env->empty() && env->front() == '/')
        return TrimSlash(*env);
    std::string config = getenv("XDG_CONFIG_HOME").value_or("");
    // A relative config path counts as unset. With no home either, config stays empty and the file
    // is not read.
    if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
    if (!config.empty()) {
        if (auto contents = readFile(config + "/user-dirs.dirs")) {
            if (auto dir = UserDirsPictures(*contents, home)) return TrimSlash(*dir);
        }
    }
    return TrimSlash((home.empty() ? std::string(".") : home) + "/Pictures");
}

std::string FindPicturesFolder() {
    return FindPicturesFolder(
        [](const char* name) -> std::optional<std::string> {
            const char* v = std::getenv(name);
            if (!v) return std::nullopt;
            return std::string(v);
        },
        [](const std::string& path) -> std::optional<std::string> {
            std::ifstream in(path);
            if (!in) return std::nullopt;
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        });
}

// Only the text reaches the clipboard; the image path is ignored, and SentMessage shows it to the
// player instead.
bool DesktopSharePlatform::SendImage(const std::string&, const std::string& text,
                                     std::string* why) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        if (why)
            *why =
                std::string("the share text could not be put on the clipboard: ") + SDL_GetError();
        return false;
    }
    return true;
}

std::pair<std::string, std::string> DesktopSharePlatform::SentMessage(
    const std::string& path) const {
    return {"IMAGE SAVED · SHARE TEXT COPIED", path};
}

bool DesktopSharePlatform::OpenURL(const std::string& url, std::string* why) {
    // The desktop opens web pages only: an app link (a store's or a social app's) has nothing to
    // open it here, and the caller falls back to the page's web address.
    if (!IsWebAddress(url)) {
        if (why) *why = "not a web address: " + url;
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        if (why) *why = std::string("could not open ") + url + ": " + SDL_GetError();
        return false;
    }
    return true;
}

bool RecordingSharePlatform::SendImage(const std::string& path, const std::string& text,
                                       std::string* why) {
    if (!sendWorks) {
        if (why) *why = "sharing is not available";
        return false;
    }
    sent.emplace_back(path, text);
    return true;
}

std::pair<std::string, std::string> RecordingSharePlatform::SentMessage(
    const std::string& path) const {
    return {"IMAGE SAVED", path};
}

bool RecordingSharePlatform::OpenURL(const std::string& url, std::string* why) {
    // When set, opens replaces the web address test entirely, so it can also accept an app link.
    const bool ok = opens ? opens(url) : IsWebAddress(url);
    if (!ok) {
        refused.push_back(url);
        if (why) *why = "cannot open " + url;
        return false;
    }
    opened.push_back(url);
    return true;
}
