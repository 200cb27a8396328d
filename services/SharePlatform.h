// The platform side of sharing and outside links, behind one narrow seam: where shared images
// go, handing an image and a text to the platform's way of sharing, and opening a link. A phone
// build sends a share intent; the desktop writes the image to the pictures folder and puts the
// text on the clipboard; the recording twin (headless runs, tests) only notes what was asked.
//
// Nothing here reports a success that did not happen: a send or an open that fails returns false
// with the reason.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SharePlatform {
public:
    virtual ~SharePlatform() = default;

    // The folder that shared images are written to (no trailing slash).
    virtual std::string ImageFolder() const = 0;
    // Shares the image file at path with text. False, with why, when it could not.
    virtual bool SendImage(const std::string& path, const std::string& text, std::string* why) = 0;
    // What the player is told after a successful send: a line and a detail.
    virtual std::pair<std::string, std::string> SentMessage(const std::string& path) const = 0;
    // What the player is told when the image was saved at path but the send failed.
    virtual std::pair<std::string, std::string> SendFailedMessage(const std::string& path) const {
        return {"IMAGE SAVED · NOT SHARED", path};
    }
    // Opens a link in the platform's viewer. False, with why, when it could not.
    virtual bool OpenURL(const std::string& url, std::string* why) = 0;
    // The storage permission (granted where the platform has no such thing).
    virtual bool HasStoragePermission() const { return true; }
    // Asks for it; true when it is granted already.
    virtual bool RequestStoragePermission() { return HasStoragePermission(); }

    // The platform in use; the recording twin until one is installed.
    static SharePlatform& Current();
    static void Install(SharePlatform* platform);
};

// The user's pictures folder: XDG_PICTURES_DIR, else the user-dirs file's XDG_PICTURES_DIR line
// ($HOME expanded), else $HOME/Pictures. Only absolute paths are taken. getenv and readFile are
// passed in so that the rule can be checked without touching the real environment.
std::string FindPicturesFolder(
    const std::function<std::optional<std::string>(const char*)>& getenv,
    const std::function<std::optional<std::string>(const std::string&)>& readFile);
std::string FindPicturesFolder();

// The desktop: image into a folder (the pictures folder or --pictures-dir), text to the
// clipboard, links to the desktop's browser (web addresses only).
class DesktopSharePlatform : public SharePlatform {
public:
    explicit DesktopSharePlatform(std::string folder) : folder_(std::move(folder)) {}
    std::string ImageFolder() const override { return folder_; }
    bool SendImage(const std::string& path, const std::string& text, std::string* why) override;
    std::pair<std::string, std::string> SentMessage(const std::string& path) const override;
    std::pair<std::string, std::string> SendFailedMessage(const std::string& path) const override {
        return {"IMAGE SAVED · TEXT NOT COPIED", path};
    }
    bool OpenURL(const std::string& url, std::string* why) override;

private:
    std::string folder_;
};

// Notes every send and link; opens nothing. sendWorks/openWorks choose the answers.
class RecordingSharePlatform : public SharePlatform {
public:
    explicit RecordingSharePlatform(std::string folder = "") : folder_(std::move(folder)) {}
    std::string ImageFolder() const override { return folder_; }
    bool SendImage(const std::string& path, const std::string& text, std::string* why) override;
    std::pair<std::string, std::string> SentMessage(const std::string& path) const override;
    bool OpenURL(const std::string& url, std::string* why) override;

    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    bool sendWorks = true;
    // Which links open; the default opens web addresses only, as the desktop does.
    std::function<bool(const std::string&)> opens;
    std::vector<std::pair<std::string, std::string>> sent;  // path, text
    std::vector<std::string> opened;
    std::vector<std::string> refused;

private:
    std::string folder_;
};
