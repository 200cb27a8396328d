/*
 * Render draws nothing and only records the window size, the counts and two colours, from which
 * ReadPixelsRGB later synthesizes its image, so a Render call has to come first.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UISystem.h"

namespace engine {

std::unique_ptr<Renderer> CreateNullRenderer() {
    return std::make_unique<NullRenderer>();
}

void NullRenderer::Render(World& /*world*/, int widthPx, int heightPx) {
    width_ = widthPx;
    height_ = heightPx;
    UISystem::Layout(widthPx, heightPx);
    stats_ = {};
    for (const MeshRenderer* r : MeshRenderer::All()) {
        if (!r->enabled() || r->destroyed() || !r->mesh || !r->material) continue;
        if (!r->gameObject() || !r->gameObject()->activeInHierarchy()) continue;
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(r->mesh->indices.size() / 3);
    }
    const Camera* camera = Camera::main();
    // Equal ends make the gradient a flat colour; a background material lacking either name gets
    // GetColor's white, not the clear colour.
    top_ = bottom_ = camera ? camera->clearColor : Color::Black();
    if (camera && camera->background) {
        top_ = camera->background->GetColor("_TopColor");
        bottom_ = camera->background->GetColor("_BottomColor");
    }
}

bool NullRenderer::ReadPixelsRGB(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    // Both sizes are zero until the first Render; the outputs are then left untouched.
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u);
    const auto byte = [](float v) {
        // Clamping first keeps the rounded value within a byte: 0.5 gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < height; ++y) {
        // Samples at row centres, top row first: with height 4, t runs from 0.875 down to 0.125.
        const float t = (static_cast<float>(height - 1 - y) + 0.5f) / static_cast<float>(height);
        const Color c = LerpUnclamped(bottom_, top_, t);
        const std::uint8_t px[3] = {byte(c.r), byte(c.g), byte(c.b)};
        std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * width * 3u;
        for (int x = 0; x < width; ++x) std::copy_n(px, 3, row + x * 3);
    }
    return true;
}

}  // namespace engine
