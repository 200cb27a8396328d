/*
 * Turns a frame's list of UI items into quads and draws them over the window with premultiplied
 * alpha blending. Init builds the programs and buffers and has to succeed before Draw. Draw walks
 * the items in order: AddPanel and AddText open batches through UseTexture and append vertices
 * through Quad, then everything is uploaded at once and drawn batch by batch, so later items paint
 * over earlier ones. Stacked window fills, and plain panels of the same shape, are folded by
 * ComposeOver into vertices already queued instead of being blended again. Textures load on first
 * use and stay cached until the destructor, failed loads included.
 */
#include "engine/render/GLUIPass.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

// Positions arrive in window pixels with the origin at the top left and y down, and leave in clip
// space with y up: in an 800 by 600 window (200, 150) becomes (-0.5, 0.5). The flat outputs are
// not interpolated, which is sound because Quad gives all four corners the same values for them.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vParams;
flat out vec4 vOutline;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vParams = aParams;
    vOutline = aOutline;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                       0.0, 1.0);
}
)";

// Output is premultiplied. Distances are in window pixels, so every edge gets the same one-pixel
// anti-aliasing ramp whatever the scale. Built once for each kind of quad (UI_MODE 0 rounded
// rectangles: images, and panels through a white texel; 1 glyphs; 2 the flat inside of a panel),
// so that no pixel pays for the others' work: a software rasterizer runs both sides of a branch.
// Panels share the images' program because such a rasterizer builds each program's code at its
// first draw, a few milliseconds of the first frame each, and a texel costs a panel's few edge
// pixels far less.
const char* kFragmentBody = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vParams;
flat in vec4 vOutline;
uniform sampler2D uTexture;
out vec4 outColor;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float outlineWidth = vParams.y;
    vec4 fill = vec4(vColor.rgb * vColor.a, vColor.a);
    vec4 edge = vec4(vOutline.rgb * vOutline.a, vOutline.a);
#if UI_MODE == 2
    outColor = fill;
#elif UI_MODE == 1
    float texel = texture(uTexture, vUV).r;
    float dist = (texel * 255.0 - 128.0) / 16.0 * vParams.w;
    float inside = clamp(dist + 0.5, 0.0, 1.0);
    if (outlineWidth > 0.0) {
        float outer = clamp(dist + outlineWidth + 0.5, 0.0, 1.0);
        outColor = mix(edge * outer, fill, inside);
    } else {
        outColor = fill * inside;
    }
#else
    fill *= texture(uTexture, vUV);
    float d = roundBox(vLocal, vHalf, vParams.x);
    float cover = clamp(0.5 - d, 0.0, 1.0);
    if (outlineWidth > 0.0) {
        float inner = clamp(0.5 - (d + outlineWidth), 0.0, 1.0);
        outColor = mix(edge, fill, inner) * cover;
    } else {
        outColor = fill * cover;
    }
#endif
}
)";

constexpr float kModePanel = 0.0f;
constexpr float kModeImage = 1.0f;
constexpr float kModeGlyph = 2.0f;
// Panels whose flat inside is smaller than this (pixels) are drawn whole: the split saves less
// than its extra quads cost.
constexpr float kFlatPanelMinArea = 4096.0f;

// Scales alpha alone. Colours stay straight (not premultiplied) all the way into the vertices, and
// the fragment shader multiplies by alpha once, so darkening the channels here as well would apply
// it twice.
Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

}  // namespace

// The GL context that Init ran in must be current. An image that failed to load is cached with id
// 0 and skipped here; a font that failed also has id 0, which glDeleteTextures ignores.
GLUIPass::~GLUIPass() {
    for (auto& [path, texture] : images_)
        if (texture.id) glDeleteTextures(1, &texture.id);
    for (auto& [font, id] : fontTextures_) glDeleteTextures(1, &id);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

// Needs a current GL context. The loop index is at once the UI_MODE compiled into a program and
// its slot in programs_, so the kKind constants that batches carry must keep the shader's
// numbering: 0 rounded, 1 glyph, 2 flat.
bool GLUIPass::Init() {
    static const char* const kLabels[kQuadKinds] = {"UIRoundedRect", "UIGlyph", "UIFlat"};
    for (int kind = 0; kind < kQuadKinds; ++kind) {
        // GLSL wants the version line before anything else, so the define is put between it and
        // the body, which therefore has no version line of its own.
        const std::string fragment =
            "#version 300 es\n#define UI_MODE " + std::to_string(kind) + "\n" + kFragmentBody;
        QuadProgram& quad = programs_[kind];
        if (!quad.program.Build(kLabels[kind], kVertex, fragment.c_str())) return false;
        quad.screen = quad.program.Uniform("uScreen");
        quad.texture = quad.program.Uniform("uTexture");
    }
    // A panel's texel: in the images' format and with their sampling, so that the program meets
    // the same state for both.
    {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture_);
        glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter reads mipmaps; with only level 0 uploaded the texture
        // would be incomplete and sample as black, so the filter has to be set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the index buffer binding and, with each attribute pointer, the
    // buffer bound to GL_ARRAY_BUFFER at that moment. Both buffers must therefore be bound before
    // the pointers are set, and Draw then needs just the vertex array to restore the layout.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
    const auto attribute = [stride](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // The indices are the locations in kVertex. An attribute reads its floats onward from the
    // named field, so UIVertex must keep its members tightly in the order Quad writes them: four
    // floats from r are the fill colour, four from radius are radius, outline width, mode and
    // texel scale.
    attribute(0, 2, offsetof(UIVertex, x));
    attribute(1, 2, offsetof(UIVertex, u));
    attribute(2, 4, offsetof(UIVertex, r));
    attribute(3, 2, offsetof(UIVertex, lx));
    attribute(4, 2, offsetof(UIVertex, hx));
    attribute(5, 4, offsetof(UIVertex, radius));
    attribute(6, 4, offsetof(UIVertex, orr));
    glBindVertexArray(0);
    // Room for 2048 quads of four vertices, so that ordinary frames do not reallocate; a larger
    // frame still grows the vector.
    vertices_.reserve(4 * 2048);
    batches_.reserve(32);
    return true;
}

// Returns the cached texture for a path below the asset root, loading it on the first request. A
// failed load is cached too, with id 0, so the file is not tried again every frame; Draw skips
// such an item.
const GLUIPass::Texture& GLUIPass::ImageTexture(const std::string& path) {
    if (auto it = images_.find(path); it != images_.end()) return it->second;
    Texture texture;
    const std::string file = Resources::assetRoot() + "/" + path;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb_image expand every file to RGBA, with alpha 255 where the
    // file has none, so the loop below can rely on a fourth byte.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        // Remembered as missing, so the log says it once.
        QLOG_ERROR("UI image '%s' could not be loaded: %s", file.c_str(), stbi_failure_reason());
    } else {
        // Colours are premultiplied before upload because the shader's output and the blend
        // function expect it, and because bilinear filtering then cannot pull in the hidden colour
        // of transparent texels. Adding 127 rounds to nearest: a channel of 200 at alpha 128 gives
        // (25600 + 127) / 255 = 100.
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        for (std::size_t i = 0; i < count; ++i) {
            stbi_uc* p = pixels + i * 4;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<stbi_uc>((p[c] * p[3] + 127) / 255);
        }
        glGenTextures(1, &texture.id);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // No mipmaps: building them costs start-up, and UI images are drawn near their own
        // size, where plain bilinear filtering is as sharp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        texture.width = w;
        texture.height = h;
        stbi_image_free(pixels);
    }
    return images_.emplace(path, texture).first->second;
}

// Fonts are looked up by address in a short list. When the atlas cannot be made, id 0 is stored,
// so later calls return 0 without another attempt and AddText draws nothing.
GLuint GLUIPass::FontTexture(Font& font) {
    for (const auto& [f, id] : fontTextures_)
        if (f == &font) return id;
    GLuint id = 0;
    if (font.EnsureAtlas()) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // The atlas has one byte per texel. Under GL's default alignment of 4, a width that is not
        // a multiple of 4 would be read as having padded rows and the glyphs would come out
        // sheared.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, font.atlas().data());
        // glTexImage2D has already copied the pixels, so the CPU copy can go. AddText still asks
        // for the atlas width and height on every call, so those must outlive the release.
        font.ReleaseAtlas();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    fontTextures_.emplace_back(&font, id);
    return id;
}

// Makes sure the last batch has this texture and program kind, opening a new one if not. Only the
// last batch is considered: joining an earlier one would draw the quad beneath items that came in
// between. Call it before Quad, which counts its quad into the last batch.
void GLUIPass::UseTexture(GLuint texture, int kind) {
    const auto quad = static_cast<std::uint32_t>(vertices_.size() / 4);
    if (!batches_.empty()) {
        const Batch& last = batches_.back();
        if (last.kind == kind && last.texture == texture) return;
    }
    Batch batch{texture, quad, 0};
    batch.kind = kind;
    batches_.push_back(batch);
}

// Appends one quad, corners running top left, top right, bottom right, bottom left, the order the
// index pattern in Draw relies on. The centre and half size describe the whole shape, which may be
// larger than this quad, as with the pieces of a split panel. A batch must already be open.
void GLUIPass::Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                    const Color& color, glm::vec2 centre, glm::vec2 half, float radius,
                    float outline, float mode, float texelScale, const Color& outlineColor) {
    const glm::vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    const glm::vec2 uvs[4] = {
        {uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
        // Offset from the shape's centre, from which the shader works out the distance to the
        // rounded outline. For a panel at (10, 10) of size 100 by 40 the centre is (60, 30) and
        // the top left corner gets (-50, -20).
        const glm::vec2 local = corners[i] - centre;
        vertices_.push_back({corners[i].x,   corners[i].y,   uvs[i].x,       uvs[i].y,
                             color.r,        color.g,        color.b,        color.a,
                             local.x,        local.y,        half.x,         half.y,
                             radius,         outline,        mode,           texelScale,
                             outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a});
    }
    batches_.back().quadCount += 1;
}

// True when the item paints every window pixel with one flat colour. A corner radius or an outline
// rules it out, since some pixels could then differ; reaching past the window's edges is fine.
bool GLUIPass::CoversWindow(const UIDrawItem& item, float radius, float outline) const {
    return radius <= 0.0f && outline <= 0.0f && item.min.x <= 0.0f && item.min.y <= 0.0f &&
           item.min.x + item.size.x >= static_cast<float>(widthPx_) &&
           item.min.y + item.size.y >= static_cast<float>(heightPx_);
}

// Queues a colour over the whole window, or folds it into the fill before it. The fold applies
// only while that fill's four vertices are still the last in the list: anything drawn since would
// have to show between the two.
void GLUIPass::AddFill(const Color& straight) {
    // Over the fill just before it: one pass of the composed colour draws both.
    if (lastFill_ != kNoFill && lastFill_ + 4 == vertices_.size()) {
        ComposeOver(lastFill_, straight);
        return;
    }
    Color top = straight;
    top.a = std::clamp(top.a, 0.0f, 1.0f);
    // Nothing to see, and a fill over it looks the same without it.
    if (top.a <= 0.0f) return;
    // One quad over the window for the flat inside's program: no program of its own to build
    // for a first frame with a backdrop.
    const glm::vec2 window(static_cast<float>(widthPx_), static_cast<float>(heightPx_));
    // Taken before Quad appends, so it is the index of the fill's first vertex.
    lastFill_ = vertices_.size();
    UseTexture(0, kKindFlat);
    Quad({0.0f, 0.0f}, window, {0.0f, 0.0f}, {1.0f, 1.0f}, top, 0.5f * window, 0.5f * window, 0.0f,
         0.0f, kModePanel, 0.0f, top);
}

// Queues a panel (texture 0) or an image. A plain panel over the whole window becomes a fill, one
// that exactly repeats the panel just queued is composed into it, a large one is split into a flat
// inside and a frame, and the rest go in as a single rounded quad.
void GLUIPass::AddPanel(const UIDrawItem& item, GLuint texture) {
    const UIImage& image = *item.image;
    const glm::vec2 half = 0.5f * item.size;
    // The corner radius cannot exceed half the shorter side, or opposite corners would overlap. A
    // 100 by 40 panel asking for 30 pixels gets 20, which makes its ends half circles.
    const float radius =
        std::clamp(image.cornerRadius * item.pixelScale, 0.0f, std::min(half.x, half.y));
    const float outline =
        image.outline ? std::max(image.outlineWidth * item.pixelScale, 0.0f) : 0.0f;
    if (texture == 0 && CoversWindow(item, radius, outline)) {
        AddFill(WithAlpha(image.color, item.alpha));
        return;
    }
    const Color fill = WithAlpha(image.color, item.alpha);
    const Color edge = WithAlpha(image.outlineColor, item.alpha);
    const glm::vec2 lo = item.min;
    const glm::vec2 hi = item.min + item.size;
    const glm::vec2 centre = item.min + half;
    const bool plain = texture == 0 && outline <= 0.0f;
    // The vertex and batch counts must be unchanged since the last plain panel, which proves
    // nothing was queued between them. Recolouring keeps both counts, so a third identical panel
    // folds in as well.
    if (plain && lastPlain_.valid && lastPlain_.endVertex == vertices_.size() &&
        lastPlain_.batches == batches_.size() && lastPlain_.min == item.min &&
        lastPlain_.size == item.size && lastPlain_.radius == radius) {
        // Recolours all quads of the earlier panel, whether it was queued whole or as five pieces.
        ComposeOver(lastPlain_.firstVertex, fill);
        return;
    }
    const std::size_t firstVertex = vertices_.size();
    // Set once this panel's quads are in: only a plain one can take another over it.
    const auto remember = [&] {
        // The end counts are read when this runs, after the quads are in. For an image or outlined
        // panel the first field is false, so the next panel cannot be folded into it.
        lastPlain_ = {plain,       item.min,         item.size,      radius,
                      firstVertex, vertices_.size(), batches_.size()};
    };
    if (texture == 0) {
        // Between the rounded ends and a pixel (and the outline) inside the straight edges, every
        // pixel is the plain fill: that band is drawn flat, and only the frame round it works
        // out the rounded outline. The parts meet edge to edge, so no pixel is drawn twice.
        const float inset = outline + 1.0f;
        // Opposite corners of the flat inside. A 200 by 100 panel at the origin with radius 12 and
        // no outline gets (12, 1) to (188, 99), 17248 square pixels, and is split; an 80 by 40 one
        // with radius 8 gets 64 by 38, or 2432, and is drawn whole.
        const glm::vec2 a(lo.x + std::max(radius, inset), lo.y + inset);
        const glm::vec2 b(hi.x - std::max(radius, inset), hi.y - inset);
        if ((b.x - a.x) * (b.y - a.y) >= kFlatPanelMinArea) {
            UseTexture(0, kKindFlat);
            Quad(a, b, {0.0f, 0.0f}, {1.0f, 1.0f}, fill, centre, half, radius, outline, kModePanel,
                 0.0f, edge);
            // The frame goes last, so a small panel that follows has the same texture and kind and
            // can join its batch.
            UseTexture(whiteTexture_, kKindRounded);
            // Top and bottom strips run the full width; the left and right ones fill the height
            // between them. All four take the whole panel's centre and half size, so the rounded
            // outline continues across their seams.
            const glm::vec2 frame[4][2] = {{lo, {hi.x, a.y}},
                                           {{lo.x, b.y}, hi},
                                           {{lo.x, a.y}, {a.x, b.y}},
                                           {{b.x, a.y}, {hi.x, b.y}}};
            for (const auto& [from, to] : frame)
                Quad(from, to, {0.0f, 0.0f}, {1.0f, 1.0f}, fill, centre, half, radius, outline,
                     kModePanel, 0.0f, edge);
            remember();
            return;
        }
    }
    UseTexture(texture ? texture : whiteTexture_, kKindRounded);
    Quad(lo, hi, {0.0f, 0.0f}, {1.0f, 1.0f}, fill, centre, half, radius, outline,
         texture ? kModeImage : kModePanel, 0.0f, edge);
    remember();
}

// Blends a colour over the fill of the vertices from first to the end of the list, in place, so
// that range must hold nothing but the shape being covered; both callers check this. Outline
// colours are left alone, as these shapes have none.
void GLUIPass::ComposeOver(std::size_t first, const Color& top) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    for (std::size_t i = first; i < vertices_.size(); ++i) {
        UIVertex& v = vertices_[i];
        // Premultiplied: top + (1 - top alpha) * under, then straight again.
        const float under = std::clamp(v.a, 0.0f, 1.0f) * (1.0f - a);
        const float alpha = a + under;
        const float r = top.r * a + v.r * under;
        const float g = top.g * a + v.g * under;
        const float b = top.b * a + v.b * under;
        v.a = alpha;
        // With both alphas at zero there is no colour to recover, and the test avoids dividing by
        // zero.
        v.r = alpha > 0.0f ? r / alpha : 0.0f;
        v.g = alpha > 0.0f ? g / alpha : 0.0f;
        v.b = alpha > 0.0f ? b / alpha : 0.0f;
    }
}

// Lays out text line by line, breaking at newlines and not at the item's width, with the block of
// lines centred vertically in the item. Empty text, or a font without a texture, returns before a
// batch is opened.
void GLUIPass::AddText(const UIDrawItem& item) {
    const UIText& text = *item.text;
    if (text.text.empty()) return;
    Font& font = Font::Get(text.bold);
    const GLuint texture = FontTexture(font);
    if (!texture) return;
    UseTexture(texture, kKindGlyph);

    const float px = text.fontSize * item.pixelScale;
    // Glyph offsets, sizes, advances and kerning are in pixels of the baked size; this factor
    // brings them to the size on screen.
    const float f = px / Font::kBakePixels;
    const float lineStep = font.LineHeight(px) * text.lineSpacing;
    const std::string_view all = text.text;
    const int lines = static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1;
    // One step between successive baselines, plus the first line's ascent and the last line's
    // descent. With two lines, step 24, ascent 16 and descent 4 the block is 44 high; in an item
    // at y 100 and 64 tall the baselines fall at 126 and 150.
    const float block =
        lineStep * static_cast<float>(lines - 1) + font.Ascent(px) + font.Descent(px);
    float baseline = item.min.y + 0.5f * (item.size.y - block) + font.Ascent(px);
    const Color color = WithAlpha(text.color, item.alpha);
    const Color outlineColor = WithAlpha(text.outlineColor, item.alpha);
    const float outline = text.outline ? std::max(text.outlineWidth * item.pixelScale, 0.0f) : 0.0f;
    const float invW = 1.0f / static_cast<float>(font.atlasWidth());
    const float invH = 1.0f / static_cast<float>(font.atlasHeight());

    std::size_t start = 0;
    for (int line = 0; line < lines; ++line) {
        // The last line has no newline, so find returns npos and the minimum turns that into the
        // end of the text. A trailing newline yields one more, empty line, which matches the count
        // above.
        const std::size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view row = all.substr(start, end - start);
        const float width = font.MeasureLine(row, px);
        float pen = item.min.x;
        if (text.align == TextAlign::Center) pen += 0.5f * (item.size.x - width);
        if (text.align == TextAlign::Right) pen += item.size.x - width;
        // Whole pixels for the line's start keep stems sharp.
        pen = std::round(pen);
        // Only the drawn position is rounded. The running baseline keeps its fraction, so rounding
        // errors do not add up over many lines.
        const float y = std::round(baseline);
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < row.size();) {
            // DecodeUtf8 moves i past the character it reads, which is why the loop has no
            // increment.
            const std::uint32_t cp = DecodeUtf8(row, i);
            if (previous) pen += font.Kerning(previous, cp) * f;
            previous = cp;
            const Font::Glyph& g = font.Find(cp);
            // Glyphs without a bitmap, such as a space, add no quad but still move the pen.
            if (g.width > 0) {
                const glm::vec2 min(pen + g.offsetX * f, y + g.offsetY * f);
                const glm::vec2 size(static_cast<float>(g.width) * f,
                                     static_cast<float>(g.height) * f);
                const glm::vec2 uvMin(static_cast<float>(g.atlasX) * invW,
                                      static_cast<float>(g.atlasY) * invH);
                const glm::vec2 uvMax(static_cast<float>(g.atlasX + g.width) * invW,
                                      static_cast<float>(g.atlasY + g.height) * invH);
                // The factor f goes along as the texel scale, turning the atlas's stored distance
                // into window pixels: a texel of 144 at f = 0.5 is (144 - 128) / 16 * 0.5 = 0.5
                // pixel inside the edge, fully covered. The glyph program reads neither the centre
                // nor the half size.
                Quad(min, min + size, uvMin, uvMax, color, min, 0.5f * size, 0.0f, outline,
                     kModeGlyph, f, outlineColor);
            }
            pen += g.advance * f;
        }
        baseline += lineStep;
        // After the last line this may lie beyond the end of the text; the line count ends the
        // loop before it is used.
        start = end + 1;
    }
}

// Rebuilds the whole vertex list each frame, uploads it and draws it, returning this pass's draw
// calls and triangles. The window size has to be stored before the items are walked, because
// CoversWindow and AddFill read it. Clearing the vectors keeps their memory for the next frame.
RenderStats GLUIPass::Draw(const std::vector<UIDrawItem>& items, int widthPx, int heightPx) {
    stats_ = {};
    vertices_.clear();
    batches_.clear();
    lastPlain_ = {};
    lastFill_ = kNoFill;
    widthPx_ = widthPx;
    heightPx_ = heightPx;
    for (const UIDrawItem& item : items) {
        switch (item.kind) {
            case UIDrawItem::Kind::Panel:
                AddPanel(item, 0);
                break;
            case UIDrawItem::Kind::Image: {
                const Texture& texture = ImageTexture(item.image->image);
                if (texture.id) AddPanel(item, texture.id);
                break;
            }
            case UIDrawItem::Kind::Text:
                AddText(item);
                break;
        }
    }
    if (batches_.empty()) return stats_;

    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    // The indices follow the same pattern for every quad whatever it shows, so the buffer is
    // rewritten only when a frame has more quads than it covers. A list for 100 quads that must
    // hold 120 grows to 200.
    if (quads > iboQuads_) {
        // Grow the shared quad index list by doubling, so it settles after a few frames.
        iboQuads_ = std::max<std::size_t>(quads, iboQuads_ * 2);
        std::vector<std::uint32_t> indices(iboQuads_ * 6);
        for (std::size_t q = 0; q < iboQuads_; ++q) {
            const auto v = static_cast<std::uint32_t>(q * 4);
            // Two triangles sharing the diagonal from the top left to the bottom right corner. The
            // indices are 32 bits wide, since 16 bits would run out at 16384 quads.
            const std::uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy_n(quad, 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    // The GL_ARRAY_BUFFER binding is not part of the vertex array, so it must be set again before
    // uploading.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(UIVertex);
    if (bytes > vboCapacity_) {
        vboCapacity_ = std::max(bytes, vboCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    // Uploads just the vertices in use; the rest of the buffer may hold older data, which no batch
    // refers to.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

    glActiveTexture(GL_TEXTURE0);
    // Depth testing and face culling stay as the caller left them. The quads wind clockwise on
    // screen, which GL takes as back faces by default, so back-face culling must not be active
    // here.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int current = -1;  // the quad program in use
    for (const Batch& batch : batches_) {
        // A batch can end up empty when a text holds only glyphs without a bitmap.
        if (batch.quadCount == 0) continue;
        // Uniforms belong to a program, so the window size and texture unit are set after each
        // switch. Batches of the same kind that differ only in texture skip this.
        if (batch.kind != current) {
            current = batch.kind;
            const QuadProgram& quad = programs_[current];
            glUseProgram(quad.program.id());
            glUniform2f(quad.screen, static_cast<float>(widthPx), static_cast<float>(heightPx));
            glUniform1i(quad.texture, 0);
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        // The last argument is a byte offset into the index buffer: a batch starting at quad 10
        // begins at 10 * 6 * 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstQuad) * 6 *
                                                     sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(batch.quadCount * 2);
    }
    // Unbinding keeps later index buffer bindings from altering this vertex array. Blending is
    // switched off again, while the program and the texture stay bound.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return stats_;
}

}  // namespace engine
