// Reads the window's last frame back as 8-bit RGB, top row first (screenshots and the picture
// tests). A multisampled window is resolved into a plain buffer of its size first, kept for
// the next read. Its buffers are reused, so repeated reads of one size allocate nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/GLApi.h"

namespace engine {

class GLFrameReader {
public:
    GLFrameReader() = default;
    GLFrameReader(const GLFrameReader&) = delete;
    GLFrameReader& operator=(const GLFrameReader&) = delete;
    ~GLFrameReader();

    // The default framebuffer's width x height pixels into `rgb`; false (with a log line) when
    // the driver reports an error.
    bool Read(int width, int height, bool multisampled, std::vector<std::uint8_t>& rgb);

private:
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
    int resolveW_ = 0, resolveH_ = 0;
    std::vector<std::uint8_t> readback_;
};

}  // namespace engine
