#include "engine/render/GLEdgeFilter.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/RenderQuality.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

// The edge filter: a quad over one rectangle of the window, reading the frame as it stood.
const char* const kEdgeVertex = R"(#version 300 es
uniform vec4 uRect;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID == 3 ? 1.0 : 0.0,
                       gl_VertexID >= 2 ? 1.0 : 0.0);
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

// Where the brightness steps sharply, the pixel is blended with its two neighbours across the
// step (the axis along which it changes most): stair steps along a piece's outline soften into
// a ramp, flat areas and gentle shading stay exactly as drawn. Five unfiltered reads a pixel:
// on a software rasterizer filtered reads cost several times as much.
const char* const kEdgeFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFrame;
// Window pixel of the copy's first texel: the copy holds only the rectangles' bounds.
uniform ivec2 uOrigin;
out vec4 outColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin;
    vec3 m = texelFetch(uFrame, p, 0).rgb;
    vec3 n = texelFetch(uFrame, p + ivec2(0, 1), 0).rgb;
    vec3 s = texelFetch(uFrame, p - ivec2(0, 1), 0).rgb;
    vec3 e = texelFetch(uFrame, p + ivec2(1, 0), 0).rgb;
    vec3 w = texelFetch(uFrame, p - ivec2(1, 0), 0).rgb;
    float lm = luma(m);
    float ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
    float vertical = abs(ln - lm) + abs(ls - lm);
    float horizontal = abs(le - lm) + abs(lw - lm);
    float step = max(vertical, horizontal);
    vec3 across = vertical > horizontal ? 0.5 * (n + s) : 0.5 * (e + w);
    // Half way at a full step: a three-tap ramp across the outline.
    float amount = 0.5 * clamp((step - 0.06) * 6.0, 0.0, 1.0);
    outColor = vec4(mix(m, across, amount), 1.0);
}
)";

// Rectangles closer than this (pixels) are merged into one.
constexpr int kMergeGap = 24;
// The filter reads the next pixel: rectangles grow by this before the frame is copied.
constexpr int kPad = 4;
constexpr std::size_t kMaxRects = 4;
// The frame goes to the filter's texture through a buffer of this size (bytes), a band of rows
// at a time: a few rows of the window (and never less than one).
constexpr std::size_t kCopyBandBytes = 256 * 1024;

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

}  // namespace

GLEdgeFilter::GLEdgeFilter() {
    rects_.reserve(2 * kMaxRects + 2);
    split_.reserve(2 * kMaxRects + 2);
}

GLEdgeFilter::~GLEdgeFilter() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void GLEdgeFilter::Init() {
    // A software driver copies the frame into a texture through a shader of its own, which it
    // compiles on the first copy (about 20 ms of the first frame); reading the pixels out and
    // back in is two plain copies in memory. On a GPU that would stall it: it copies in place.
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    copyThroughMemory_ = RenderQuality::IsSoftware(rendererName ? rendererName : "") &&
                         HasExtension("GL_EXT_texture_format_BGRA8888") &&
                         HasExtension("GL_EXT_read_format_bgra");
}

void GLEdgeFilter::Begin(int widthPx, int heightPx) {
    widthPx_ = widthPx;
    heightPx_ = heightPx;
    rects_.clear();
}

void GLEdgeFilter::AddBox(const glm::mat4& clip, const glm::vec3& boundsMin,
                          const glm::vec3& boundsMax) {
    const int widthPx = widthPx_, heightPx = heightPx_;
    const auto area = [](const PixelRect& r) {
        return static_cast<long long>(r.x1 - r.x0) * static_cast<long long>(r.y1 - r.y0);
    };
    const auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                         std::max(a.y1, b.y1)};
    };
    const auto near = [](const PixelRect& a, const PixelRect& b) {
        return a.x0 <= b.x1 + kMergeGap && b.x0 <= a.x1 + kMergeGap && a.y0 <= b.y1 + kMergeGap &&
               b.y0 <= a.y1 + kMergeGap;
    };
    PixelRect r{widthPx, heightPx, 0, 0};
    bool behind = false;
    for (int corner = 0; corner < 8 && !behind; ++corner) {
        const glm::vec3 p((corner & 1) ? boundsMax.x : boundsMin.x,
                          (corner & 2) ? boundsMax.y : boundsMin.y,
                          (corner & 4) ? boundsMax.z : boundsMin.z);
        const glm::vec4 c = clip * glm::vec4(p, 1.0f);
        if (c.w <= 1e-4f) {
            behind = true;
            break;
        }
        const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(widthPx);
        const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(heightPx);
        r.x0 = std::min(r.x0, static_cast<int>(std::floor(x)) - kPad);
        r.y0 = std::min(r.y0, static_cast<int>(std::floor(y)) - kPad);
        r.x1 = std::max(r.x1, static_cast<int>(std::ceil(x)) + kPad);
        r.y1 = std::max(r.y1, static_cast<int>(std::ceil(y)) + kPad);
    }
    if (behind) r = PixelRect{0, 0, widthPx, heightPx};
    r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, widthPx), std::min(r.y1, heightPx)};
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    rects_.push_back(r);
    // Merge while any two are close; past the limit, the pair whose union grows least.
    bool merged = true;
    while (merged && !rects_.empty()) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects_.size() && !merged; ++j)
                if (near(rects_[i], rects_[j])) {
                    rects_[i] = unite(rects_[i], rects_[j]);
                    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
        if (!merged && rects_.size() > kMaxRects) {
            std::size_t bi = 0, bj = 1;
            long long best = -1;
            for (std::size_t i = 0; i < rects_.size(); ++i)
                for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                    const long long grow =
                        area(unite(rects_[i], rects_[j])) - area(rects_[i]) - area(rects_[j]);
                    if (best < 0 || grow < best) {
                        best = grow;
                        bi = i;
                        bj = j;
                    }
                }
            rects_[bi] = unite(rects_[bi], rects_[bj]);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
            merged = true;
        }
    }
}

void GLEdgeFilter::LeaveOutCoveredRows(const std::vector<UIDrawItem>& items) {
    const int heightPx = heightPx_;
    // A panel that lets less than this through hides a stair step under it.
    constexpr float kCoveringAlpha = 0.9f;
    for (const UIDrawItem& item : items) {
        // Each panel at most doubles the rectangles: past a few, the lists would have to grow.
        if (rects_.size() > kMaxRects) break;
        if (item.kind != UIDrawItem::Kind::Panel || !item.image) continue;
        if (item.alpha * item.image->color.a < kCoveringAlpha) continue;
        // Inside the rounded corners only, in window rows counted from the bottom.
        const float radius = std::max(item.image->cornerRadius * item.pixelScale, 0.0f);
        const float left = item.min.x + radius, right = item.min.x + item.size.x - radius;
        const float lowest = item.min.y + item.size.y - radius;
        const int bottom = heightPx - static_cast<int>(std::floor(lowest));
        const int top = heightPx - static_cast<int>(std::ceil(item.min.y + radius));
        // The rows next to the cut keep what the filter reads.
        const int from = bottom + kPad, to = top - kPad;
        if (to <= from) continue;
        split_.clear();
        for (const PixelRect& r : rects_) {
            const bool across =
                left <= static_cast<float>(r.x0) && right >= static_cast<float>(r.x1);
            if (!across || from >= r.y1 || to <= r.y0) {
                split_.push_back(r);
                continue;
            }
            if (from > r.y0) split_.push_back({r.x0, r.y0, r.x1, from});
            if (to < r.y1) split_.push_back({r.x0, to, r.x1, r.y1});
        }
        rects_.swap(split_);
    }
}

RenderStats GLEdgeFilter::Apply(GLuint emptyVao) {
    RenderStats stats;
    if (rects_.empty()) return stats;
    const int widthPx = widthPx_, heightPx = heightPx_;
    if (!program_.id()) {
        if (!program_.BuildOnce("EdgeSmoothing", kEdgeVertex, kEdgeFragment)) return stats;
        frameLoc_ = program_.Uniform("uFrame");
        rectLoc_ = program_.Uniform("uRect");
        originLoc_ = program_.Uniform("uOrigin");
    }
    // The texture holds the rectangles' bounds. Within a driver each copy makes it finish the
    // frame so far, which costs more than copying the pixels between the rectangles: one copy
    // of the bounds. Through memory only the first read waits: one read of each rectangle.
    PixelRect all = rects_.front();
    for (const PixelRect& r : rects_)
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
               std::max(all.y1, r.y1)};
    const int copyW = all.x1 - all.x0;
    const int copyH = all.y1 - all.y0;
    glActiveTexture(GL_TEXTURE0);
    // The copy is as large as the bounds have been (in steps of 64 pixels, up to the window),
    // not the whole window: a tower covers a part of it.
    if (!texture_ || textureW_ < copyW || textureH_ < copyH) {
        const auto step = [](int size, int limit) {
            return std::min((size + 63) / 64 * 64, limit);
        };
        const int w = std::max(step(copyW, widthPx), texture_ ? textureW_ : 0);
        const int h = std::max(step(copyH, heightPx), texture_ ? textureH_ : 0);
        if (texture_) glDeleteTextures(1, &texture_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        if (copyThroughMemory_) {
            // In the window's own byte order, so that neither copy converts.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                         nullptr);
            pixels_.resize(std::max(kCopyBandBytes, static_cast<std::size_t>(w) * 4u));
        } else {
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textureW_ = w;
        textureH_ = h;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUseProgram(program_.id());
    glUniform1i(frameLoc_, 0);
    glBindVertexArray(emptyVao);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const float sx = 2.0f / static_cast<float>(widthPx);
    const float sy = 2.0f / static_cast<float>(heightPx);
    glUniform2i(originLoc_, all.x0, all.y0);
    if (copyThroughMemory_) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Only the rectangles (the first read waits for the frame, the others need not), in
        // bands of rows through one small buffer rather than a whole rectangle at once.
        for (const PixelRect& r : rects_) {
            const int w = r.x1 - r.x0;
            const int band =
                std::max(1, static_cast<int>(pixels_.size() / (static_cast<std::size_t>(w) * 4u)));
            for (int y = r.y0; y < r.y1; y += band) {
                const int rows = std::min(band, r.y1 - y);
                glReadPixels(r.x0, y, w, rows, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels_.data());
                glTexSubImage2D(GL_TEXTURE_2D, 0, r.x0 - all.x0, y - all.y0, w, rows, GL_BGRA_EXT,
                                GL_UNSIGNED_BYTE, pixels_.data());
            }
        }
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, all.x0, all.y0, copyW, copyH);
    }
    for (const PixelRect& r : rects_) {
        // The outer band only feeds the filter; the inner part is rewritten.
        const PixelRect inner{r.x0 + kPad / 2, r.y0 + kPad / 2, r.x1 - kPad / 2, r.y1 - kPad / 2};
        if (inner.x1 <= inner.x0 || inner.y1 <= inner.y0) continue;
        glUniform4f(rectLoc_, static_cast<float>(inner.x0) * sx - 1.0f,
                    static_cast<float>(inner.y0) * sy - 1.0f,
                    static_cast<float>(inner.x1) * sx - 1.0f,
                    static_cast<float>(inner.y1) * sy - 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
        stats.triangles += 2;
    }
    return stats;
}

}  // namespace engine
