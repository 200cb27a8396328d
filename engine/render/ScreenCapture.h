// Screen capture at the end of a frame. A request (from a component, typically in an EndOfFrame
// sequence) is served by the loop once the frame has been drawn and the end-of-frame sequences
// have run, before the frame is shown: the callback gets the frame as 8-bit RGB, top row first.
// PNG encoding goes through stb_image_write; files are written as OutputFile writes them: a
// regular file put in place whole, a device or a folder at the path refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Renderer;

struct Image {
    int width = 0;
    int height = 0;
    // width * height * 3 bytes, rows top first.
    std::vector<std::uint8_t> rgb;

    bool empty() const { return width <= 0 || height <= 0; }
};

class ScreenCapture {
public:
    using Callback = std::function<void(const Image&)>;

    // Asks for the current frame. The callback runs at the end of this step of the world (or of
    // the next one when asked while requests are being served), from a picture of it; it gets an
    // empty image when the backend could not read the frame.
    static void RequestCapture(Callback done);
    static bool pending();

    // Loop side: reads the renderer's frame once and hands it to every waiting callback.
    static void ServePending(Renderer& renderer);
    // Reads the renderer's last frame into image; false (and an empty image) on failure.
    static bool Capture(Renderer& renderer, Image& image);

    static std::vector<std::uint8_t> EncodePng(const Image& image);
    // Encodes and writes the file atomically; false (with one log line) when it fails.
    static bool WritePng(const std::string& path, const Image& image);

    // Drops waiting requests (tests, shutdown).
    static void Reset();
};

}  // namespace engine
