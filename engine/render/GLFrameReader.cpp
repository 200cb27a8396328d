/*
 * Copies the window's colour into a tightly packed RGB array. Pixels go from the default
 * framebuffer, by way of a resolve renderbuffer if it is multisampled, into an RGBA staging vector
 * and from there, flipped and without alpha, into the caller's array. The GL objects belong to the
 * reader, so the context has to be current both when reading and when destroying it.
 */
#include "engine/render/GLFrameReader.h"

#include "engine/core/Log.h"

namespace engine {

GLFrameReader::~GLFrameReader() {
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
}

bool GLFrameReader::Read(int w, int h, bool multisampled, std::vector<std::uint8_t>& rgb) {
    if (multisampled) {
        // A multisampled window cannot be read directly: resolve it into a plain buffer first.
        if (!resolveFbo_ || resolveW_ != w || resolveH_ != h) {
            if (!resolveFbo_) glGenFramebuffers(1, &resolveFbo_);
            if (!resolveColor_) glGenRenderbuffers(1, &resolveColor_);
            // A new size replaces only the storage; both GL names are kept.
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      resolveColor_);
            resolveW_ = w;
            resolveH_ = h;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    readback_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    // Four bytes a pixel make each row a multiple of 4, so no padding is added and the size above
    // is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
    // Done before the error check, so a failed read also leaves the window bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        QLOG_ERROR("reading the frame failed (GL error 0x%x)", error);
        return false;
    }
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3u);
    // GL gives the bottom row first.
    for (int y = 0; y < h; ++y) {
        // With h = 3, output row 0 comes from source row 2.
        const std::uint8_t* src = readback_.data() + static_cast<std::size_t>(h - 1 - y) * w * 4u;
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * w * 3u;
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return true;
}

}  // namespace engine
