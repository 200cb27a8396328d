#include "services/WebSharePlatform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <filesystem>

namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// clang-format off
// 2: handed to the share sheet (its answer comes later; the player sees the sheet). 1: the
// image is downloading and the text is on the clipboard. 0: downloading, the text not copied.
// -1: the image could not be read.
EM_JS(int, ShareCard, (const char* pathText, const char* textText), {
    var path = UTF8ToString(pathText);
    var text = UTF8ToString(textText);
    var bytes;
    try {
        bytes = FS.readFile(path);
    } catch (e) {
        return -1;
    }
    var name = path.substring(path.lastIndexOf("/") + 1);
    var blob = new Blob([bytes], {type: "image/png"});
    if (typeof File !== "undefined" && navigator.canShare) {
        var file = new File([blob], name, {type: "image/png"});
        if (navigator.canShare({files: [file]})) {
            navigator.share({files: [file], text: text}).catch(function (e) {
                if (e && e.name !== "AbortError")
                    console.warn("quadrelle: [warning] share sheet: " + e);
            });
            return 2;
        }
    }
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    // A copy that answers at once (inside the player"s press), else the asynchronous one,
    // whose failure can only be logged.
    var field = document.createElement("textarea");
    field.value = text;
    field.style.position = "fixed";
    field.style.opacity = "0";
    document.body.appendChild(field);
    field.select();
    var copied = false;
    try {
        copied = document.execCommand("copy");
    } catch (e) {
        copied = false;
    }
    field.remove();
    if (!copied && navigator.clipboard) {
        navigator.clipboard.writeText(text).catch(function (e) {
            console.warn("quadrelle: [warning] share text not copied: " + e);
        });
    }
    return copied ? 1 : 0;
});

// clang-format on

}  // namespace

bool WebSharePlatform::SendImage(const std::string& path, const std::string& text,
                                 std::string* why) {
    const int result = ShareCard(path.c_str(), text.c_str());
    sheet_ = result == 2;
    if (result < 0) {
        if (why) *why = "the image could not be read back: " + path;
        return false;
    }
    if (result == 0) {
        if (why) *why = "the share text could not be put on the clipboard";
        return false;
    }
    return true;
}

std::pair<std::string, std::string> WebSharePlatform::SentMessage(const std::string& path) const {
    if (sheet_) return {"SHARING", FileName(path)};
    return {"IMAGE DOWNLOADED · SHARE TEXT COPIED", FileName(path)};
}

std::pair<std::string, std::string> WebSharePlatform::SendFailedMessage(
    const std::string& path) const {
    return {"IMAGE DOWNLOADED · TEXT NOT COPIED", FileName(path)};
}

#endif
