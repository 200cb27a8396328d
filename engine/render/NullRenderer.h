// The backend for runs without a GPU: it lays the UI out (so buttons work), counts what a real
// backend would draw, and reads back a stand-in frame: the camera's background gradient (or its
// clear colour), so screenshots of headless runs still give a valid picture of the right size.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    void Render(World& world, int widthPx, int heightPx) override;
    RenderStats stats() const override { return stats_; }
    bool ReadPixelsRGB(std::vector<std::uint8_t>& rgbTopRowFirst, int& width, int& height) override;
    const char* name() const override { return "null"; }

private:
    RenderStats stats_;
    int width_ = 0;
    int height_ = 0;
    Color top_;
    Color bottom_;
};

}  // namespace engine
