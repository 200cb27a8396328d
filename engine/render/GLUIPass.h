// Draws the UI's draw list with GL ES 3.0: every panel, image and glyph is one quad of a single
// batched vertex stream, cut into draws only where the texture changes. One shader covers all:
// panels and images are masked by a rounded-rectangle distance function (anti-aliased corners,
// optional outline; panels read a white texel, so that both are one program), glyphs are read
// from the font's distance-field atlas (sharp at any size, optional outline). Blending is
// premultiplied; PNG images are premultiplied on load. Plain square panels that cover the whole
// window (backdrops, shades) skip that shader: each run of them is composed into one colour and
// drawn as one flat quad over the window.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/GLApi.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Render.h"
#include "engine/ui/UISystem.h"

namespace engine {

class Font;

class GLUIPass {
public:
    GLUIPass() = default;
    GLUIPass(const GLUIPass&) = delete;
    GLUIPass& operator=(const GLUIPass&) = delete;
    ~GLUIPass();

    bool Init();
    RenderStats Draw(const std::vector<UIDrawItem>& items, int widthPx, int heightPx);

private:
    struct UIVertex {
        float x, y;        // window pixels, y down
        float u, v;        // texture coordinates
        float r, g, b, a;  // fill or tint, straight alpha
        float lx, ly;      // position relative to the rect's centre, pixels
        float hx, hy;      // half size of the rect, pixels
        // corner radius, outline width (pixels), mode (0 panel, 1 image, 2 glyph), and the
        // glyph atlas's pixels per texel
        float radius, outline, mode, texelScale;
        float orr, og, ob, oa;  // outline colour
    };
    struct Texture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
    };

    const Texture& ImageTexture(const std::string& path);
    GLuint FontTexture(Font& font);
    void AddPanel(const UIDrawItem& item, GLuint texture);
    void AddText(const UIDrawItem& item);
    void Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, const Color& color,
              glm::vec2 centre, glm::vec2 half, float radius, float outline, float mode,
              float texelScale, const Color& outlineColor);
    // Kinds of quad, each drawn by its own program: rounded rectangles (images, and panels with
    // whiteTexture_), glyphs, and the flat inside of a large panel.
    static constexpr int kKindRounded = 0, kKindGlyph = 1, kKindFlat = 2, kQuadKinds = 3;
    // Starts a new draw when the quad that follows needs another texture (0: needs none) or
    // another kind of quad.
    void UseTexture(GLuint texture, int kind);

    struct Batch {
        GLuint texture;
        std::uint32_t firstQuad;
        std::uint32_t quadCount;
        int kind = kKindRounded;
    };
    // Whether a panel is a plain square covering the whole window.
    bool CoversWindow(const UIDrawItem& item, float radius, float outline) const;
    // A full-window quad of the flat kind, or the colour laid over the one that ends the list.
    void AddFill(const Color& straight);
    // Lays the straight colour `top` over the fill of the quads from vertex `first` on (a
    // panel's), as one blended pass of the composed colour draws both.
    void ComposeOver(std::size_t first, const Color& top);

    // The last plain panel (no texture, no outline) while its quads still end the list: a
    // panel of the same shape right over it (a shade on a card) is composed into them.
    struct PlainPanel {
        bool valid = false;
        glm::vec2 min{0.0f}, size{0.0f};
        float radius = 0.0f;
        std::size_t firstVertex = 0, endVertex = 0, batches = 0;
    };
    PlainPanel lastPlain_;
    // First vertex of the last full-window fill's quad; kNoFill before the first.
    static constexpr std::size_t kNoFill = static_cast<std::size_t>(-1);
    std::size_t lastFill_ = kNoFill;

    struct QuadProgram {
        GLProgram program;
        GLint screen = -1;
        GLint texture = -1;
    };
    QuadProgram programs_[kQuadKinds];
    int widthPx_ = 0, heightPx_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    // One white texel, the texture of plain panels.
    GLuint whiteTexture_ = 0;
    std::size_t vboCapacity_ = 0;
    std::size_t iboQuads_ = 0;
    std::vector<UIVertex> vertices_;
    std::vector<Batch> batches_;
    RenderStats stats_;
    std::unordered_map<std::string, Texture> images_;
    std::vector<std::pair<const Font*, GLuint>> fontTextures_;
};

}  // namespace engine
