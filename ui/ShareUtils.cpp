#include "ui/ShareUtils.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"
#include "services/AppPlatform.h"
#include "services/BuildSettings.h"
#include "services/SharePlatform.h"
#include "ui/ServiceToast.h"

namespace {
// Listeners may subscribe more while being called; call the ones there were.
void Raise(const std::vector<std::function<void()>>& event) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the point.
    const std::vector<std::function<void()>> listeners = event;
    for (const auto& listener : listeners)
        if (listener) listener();
}

// A capture asked for at the end of a frame: the loop reads that frame once it has been drawn,
// before it is shown, and the result waits here until the next frame's update. The holder is
// shared, so it outlives the component if the scene goes first.
struct PendingCapture {
    engine::Image image;
    bool served = false;
};

std::shared_ptr<PendingCapture> RequestCapture() {
    auto capture = std::make_shared<PendingCapture>();
    engine::ScreenCapture::RequestCapture([capture](const engine::Image& image) {
        capture->image = image;
        capture->served = true;
    });
    return capture;
}

// The captured frame, or an empty image (logged) when the loop gave none.
engine::Image Collect(PendingCapture& capture) {
    if (!capture.served || capture.image.empty()) {
        QLOG_WARN("share: the screen could not be captured");
        return engine::Image{};
    }
    return std::move(capture.image);
}
}  // namespace

std::string ShareUtils::StoreLink() {
    return DesktopAppPlatform::StoreWebAddress(PackageId());
}

std::string ShareUtils::ShareText(int score) {
    if (score <= 0) return std::string("Check out ") + APP_NAME + " at " + StoreLink();
    return "Wow! I scored " + std::to_string(score) + " points at " + APP_NAME +
           "! Can you beat my score? " + StoreLink();
}

void ShareUtils::Reset() {
    mScreenImage = engine::Image{};
    hasSavedPng = false;
}

std::string ShareUtils::getExternalAndroidPath() const {
    return SharePlatform::Current().ImageFolder() + IMAGE_FILE;
}

bool ShareUtils::HasPermission() {
    return SharePlatform::Current().HasStoragePermission();
}

bool ShareUtils::CheckRequestPermission() {
    return SharePlatform::Current().RequestStoragePermission();
}

void ShareUtils::ScreenshotEncodeAndShare(int value) {
    score = value;
    ++sharesStarted;
    StartCoroutine(ShareSequence());
}

void ShareUtils::ScreenshotEncode() {
    StartCoroutine(CaptureSequence());
}

void ShareUtils::ShareImage() {
    StartCoroutine(SendSequence());
}

engine::Routine ShareUtils::CaptureSequence() {
    co_await engine::EndOfFrame{};
    const auto capture = RequestCapture();
    co_await engine::NextFrame{};
    mScreenImage = Collect(*capture);
}

engine::Routine ShareUtils::ShareSequence() {
    Raise(screenShotStartEvent);
    // The frame drawn now shows the share card; it is the one read.
    co_await engine::EndOfFrame{};
    const auto capture = RequestCapture();
    // The next frame's update, before it is drawn: the screen returns to normal.
    co_await engine::NextFrame{};
    mScreenImage = Collect(*capture);
    Raise(screenShotEndEvent);
    ShareImage();
}

std::string ShareUtils::NotSavedReason(int errnoValue) {
    switch (errnoValue) {
        case EACCES:
        case EPERM:
            return "FOLDER NOT WRITABLE";
        case EROFS:
            return "READ-ONLY DISK";
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return "DISK FULL";
        case EFBIG:
            return "FILE TOO LARGE";
        case ENOTDIR:
            return "NOT A FOLDER";
        case ENOENT:
            return "NO SUCH FOLDER";
        case EISDIR:
            return "A FOLDER HAS ITS NAME";
        case EINVAL:
            return "NOT A REGULAR FILE";
        case ENAMETOOLONG:
            return "NAME TOO LONG";
        case ELOOP:
            return "TOO MANY LINKS";
        case EIO:
            return "DISK ERROR";
        case EMFILE:
        case ENFILE:
            return "TOO MANY OPEN FILES";
        default:
            return "WRITE FAILED";
    }
}

bool ShareUtils::WriteImage(const std::string& path, std::string* why, std::string* reason) {
    if (SharePlatform::Current().ImageFolder().empty()) {
        mScreenImage = engine::Image{};
        *why = "there is no folder for shared images";
        *reason = "NO PICTURES FOLDER";
        return false;
    }
    const std::vector<std::uint8_t> png = engine::ScreenCapture::EncodePng(mScreenImage);
    // The image is released once encoded (or found unusable).
    mScreenImage = engine::Image{};
    if (png.empty()) {
        *why = "there is no captured image to encode";
        *reason = "SCREEN NOT CAPTURED";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A folder that cannot be made shows in the write's own failure below.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // The new file replaces the old one in a single step.
    engine::OutputError error;
    if (!engine::WriteOutputFile(path, png.data(), png.size(), &error)) {
        *why = error.message;
        *reason = NotSavedReason(error.code);
        return false;
    }
    return true;
}

engine::Routine ShareUtils::SendSequence() {
    const std::string path = getExternalAndroidPath();
    std::string why, reason;
    bool ok = true;
    if (!hasSavedPng) {
        ok = WriteImage(path, &why, &reason);
        if (ok) hasSavedPng = true;
    }
    SharePlatform& platform = SharePlatform::Current();
    const bool saved = ok;
    if (ok) ok = platform.SendImage(path, ShareText(score), &why);
    if (ok) {
        ++sendsMade;
        const auto [line, detail] = platform.SentMessage(path);
        ShowServiceToast(line, detail);
    } else {
        // The file's own failures name the path already.
        if (why.find(path) == std::string::npos) why += " (" + path + ")";
        QLOG_ERROR("share: %s", why.c_str());
        const auto [line, detail] =
            saved ? platform.SendFailedMessage(path)
                  : std::pair<std::string, std::string>{"IMAGE NOT SAVED: " + reason, path};
        ShowServiceToast(line, detail);
    }
    co_await engine::NextFrame{};
}

bool ShareUtils::LikeApp() {
    SharePlatform& platform = SharePlatform::Current();
    std::string why;
    if (platform.OpenURL(std::string("fb://page/") + build_settings::kSocialPageId, &why))
        return true;
    if (platform.OpenURL(build_settings::kSocialPageUrl, &why)) return true;
    QLOG_WARN("social page: %s", why.c_str());
    return false;
}
