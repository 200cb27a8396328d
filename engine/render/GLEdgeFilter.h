// Softens the stair steps along the opaque scene's outlines, for windows without multisampling.
// Each frame the renderer hands it the bounds of every opaque mesh; it keeps a few screen
// rectangles that hold them all (close ones merged), leaves out the rows a nearly opaque UI
// panel covers right across, copies the frame under those rectangles into a texture and draws
// the filter back over them (see the fragment shader in GLEdgeFilter.cpp for what it does to a
// pixel). Its program and texture are made when it first runs: a window's first frame goes
// without it, and with multisampling it never runs. A steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/platform/GLApi.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Render.h"
#include "engine/ui/UISystem.h"

namespace engine {

class GLEdgeFilter {
public:
    // Pixel rectangle of the window, x right and y up.
    struct PixelRect {
        int x0, y0, x1, y1;
    };

    GLEdgeFilter();
    GLEdgeFilter(const GLEdgeFilter&) = delete;
    GLEdgeFilter& operator=(const GLEdgeFilter&) = delete;
    ~GLEdgeFilter();

    // Picks how the frame reaches the filter's texture; needs the current context.
    void Init();
    // Starts the rectangles of a frame of widthPx x heightPx.
    void Begin(int widthPx, int heightPx);
    // Adds the screen bounds of the box [boundsMin, boundsMax] placed by `clip` (projection *
    // view * model); a box reaching behind the eye covers the whole window.
    void AddBox(const glm::mat4& clip, const glm::vec3& boundsMin, const glm::vec3& boundsMax);
    // Leaves out the rows of the rectangles that a nearly opaque panel of `items` covers right
    // across.
    void LeaveOutCoveredRows(const std::vector<UIDrawItem>& items);
    // Filters the frame under the rectangles, drawing with `emptyVao` bound; what it drew.
    RenderStats Apply(GLuint emptyVao);

    const std::vector<PixelRect>& rects() const { return rects_; }

private:
    GLProgram program_;
    GLint frameLoc_ = -1, rectLoc_ = -1, originLoc_ = -1;
    GLuint texture_ = 0;
    int textureW_ = 0, textureH_ = 0;
    // The frame reaches the filter's texture through pixels_ (software drivers) rather than a
    // copy within the driver.
    bool copyThroughMemory_ = false;
    std::vector<std::uint8_t> pixels_;
    int widthPx_ = 0, heightPx_ = 0;
    std::vector<PixelRect> rects_;
    std::vector<PixelRect> split_;
};

}  // namespace engine
