/*
 * Keeps a queue of callbacks waiting for a frame and turns frames into PNG data or files.
 * ServePending empties the queue, reads the frame once and passes the same image to each callback,
 * while Capture, EncodePng and WritePng also work without the queue. The queue has no lock, so
 * asking and serving belong on one thread.
 */
#include "engine/render/ScreenCapture.h"

#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
std::vector<ScreenCapture::Callback>& Requests() {
    static std::vector<ScreenCapture::Callback> requests;
    return requests;
}
}  // namespace

void ScreenCapture::RequestCapture(Callback done) {
    // An empty std::function is dropped here, because calling it in ServePending would throw.
    if (done) Requests().push_back(std::move(done));
}

bool ScreenCapture::pending() {
    return !Requests().empty();
}

bool ScreenCapture::Capture(Renderer& renderer, Image& image) {
    if (renderer.ReadPixelsRGB(image.rgb, image.width, image.height) && !image.empty()) return true;
    // A failed read may leave a size or some pixels behind, so the image is reset.
    image = Image{};
    return false;
}

void ScreenCapture::ServePending(Renderer& renderer) {
    if (Requests().empty()) return;
    // Callbacks may ask again; those wait for the next frame.
    std::vector<Callback> serving;
    // Looping over the queue itself would break as soon as a callback's push_back moved its
    // storage.
    serving.swap(Requests());
    Image image;
    if (!Capture(renderer, image)) QLOG_WARN("screen capture: the frame could not be read");
    for (auto& callback : serving) callback(image);
}

std::vector<std::uint8_t> ScreenCapture::EncodePng(const Image& image) {
    std::vector<std::uint8_t> png;
    // The encoder reads width * height * 3 bytes, so a shorter buffer is refused: 2 x 2 needs 12.
    // Widening before multiplying keeps large sizes from overflowing int.
    if (image.empty() || image.rgb.size() < static_cast<std::size_t>(image.width) *
                                                static_cast<std::size_t>(image.height) * 3u)
        return png;
    // The encoder hands its output to the lambda, which appends it to `png`. If it fails without
    // output, `png` stays empty, which WritePng reports as a failure.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, image.width, image.height, 3, image.rgb.data(), image.width * 3);
    return png;
}

bool ScreenCapture::WritePng(const std::string& path, const Image& image) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        QLOG_ERROR("screenshot '%s': nothing to encode", path.c_str());
        return false;
    }
    OutputError error;
    if (!WriteOutputFile(path, png.data(), png.size(), &error)) {
        QLOG_ERROR("screenshot '%s' not written: %s", path.c_str(), error.message.c_str());
        return false;
    }
    return true;
}

void ScreenCapture::Reset() {
    Requests().clear();
}

}  // namespace engine
