#include "hud/ScreenAnchor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

glm::vec3 ScreenAnchor::PointFor(glm::vec2 offset, float edge, float depth, float fovDegrees,
                                 float w, float h) {
    const float k = engine::UISystem::ScaleFactor(static_cast<int>(w), static_cast<int>(h));
    const auto [left, width] = ColumnFor(w, h);
    const float px = left + edge * width + (edge > 0.5f ? -offset.x : offset.x) * k;
    const float py = offset.y * k;
    // The camera looks along its own +Z with +X to the right of the screen and +Y up; its
    // vertical field of view is fixed and the width follows the window.
    const float halfHeight = depth * std::tan(glm::radians(fovDegrees * 0.5f));
    const float halfWidth = halfHeight * w / h;
    return {(px / w * 2.0f - 1.0f) * halfWidth, (1.0f - py / h * 2.0f) * halfHeight, depth};
}

std::pair<float, float> ScreenAnchor::ColumnFor(float w, float h) {
    const float width = std::min(w, h * kColumnAspect);
    return {(w - width) * 0.5f, width};
}

float ScreenAnchor::ScaleFor(float w, float h) {
    // At a fixed depth the object's size on screen follows the window's height; the HUD's
    // follows its scale factor.
    const float k = engine::UISystem::ScaleFactor(static_cast<int>(w), static_cast<int>(h));
    return k * engine::UISystem::kReferenceHeight / h;
}

void ScreenAnchor::Start() {
    baseScale_ = gameObject()->localScale();
    Place();
}

void ScreenAnchor::LateUpdate() {
    Place();
}

void ScreenAnchor::Place() {
    if (!camera || !screen) return;
    const float w = screen->screenSize.x, h = screen->screenSize.y;
    // Before the first layout the reference shape stands in.
    const bool laidOut = w >= 1.0f && h >= 1.0f;
    const float width = laidOut ? w : engine::UISystem::kReferenceWidth;
    const float height = laidOut ? h : engine::UISystem::kReferenceHeight;
    gameObject()->SetLocalPosition(
        PointFor(offset, edge, depth, camera->fieldOfViewDegrees, width, height));
    gameObject()->SetLocalScale(baseScale_ * ScaleFor(width, height));
}
