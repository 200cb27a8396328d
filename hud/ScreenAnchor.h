// Keeps a 3D object that hangs in front of the camera (the next-piece preview, the BRICK PICK
// markers) on the same screen spot as the HUD texts beside it, whatever the window's shape. The
// HUD is laid out on a 540 x 960 reference canvas that scales with the window, in a column of
// at most the reference shape's width for its height centred in the window (the whole window
// when it is narrower); this places the object at a reference pixel measured from the column's
// left or right edge and the top, and scales it with the HUD, once per frame after layout has
// sized the screen.
#pragma once

#include <glm/glm.hpp>
#include <utility>

#include "engine/core/Component.h"

namespace engine {
class Camera;
class UIRect;
}  // namespace engine

class ScreenAnchor : public engine::Component {
public:
    // The widest the HUD's column is for its height.
    static constexpr float kColumnAspect = 9.0f / 16.0f;

    // Reference pixels from the anchored edge (x inward from the column's left or right edge, y
    // down from the top) to the object's spot.
    glm::vec2 offset{0.0f};
    // 0 measures x from the column's left edge, 1 from its right.
    float edge = 0.0f;
    // Distance in front of the camera.
    float depth = 9.0f;
    // The camera whose child the object is, and a rect that spans the whole window.
    const engine::Camera* camera = nullptr;
    const engine::UIRect* screen = nullptr;

    // The spot in the camera's frame, and the scale factor, for a window of w x h pixels.
    static glm::vec3 PointFor(glm::vec2 offset, float edge, float depth, float fovDegrees, float w,
                              float h);
    static float ScaleFor(float w, float h);
    // The column's left edge and width in window pixels.
    static std::pair<float, float> ColumnFor(float w, float h);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Place();
    glm::vec3 baseScale_{1.0f};
};
