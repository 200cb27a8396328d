// Small helpers that make UI objects in code: a rectangle with its anchors, a text, a panel, a
// button, and the few animation clips the HUD and the screens share.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace ui {

struct Anchor {
    glm::vec2 min;
    glm::vec2 max;
    glm::vec2 pivot;
};
inline constexpr Anchor kTopLeft{{0, 1}, {0, 1}, {0, 1}};
inline constexpr Anchor kTopRight{{1, 1}, {1, 1}, {1, 1}};
inline constexpr Anchor kTop{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}};
inline constexpr Anchor kCenter{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
inline constexpr Anchor kBottom{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}};
inline constexpr Anchor kBottomLeft{{0, 0}, {0, 0}, {0, 0}};
inline constexpr Anchor kBottomRight{{1, 0}, {1, 0}, {1, 0}};
inline constexpr Anchor kStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}};

// Anchors a point of the parent: a centred anchor at (x, y) of the parent (0..1, y up).
inline Anchor At(float x, float y) {
    return {{x, y}, {x, y}, {0.5f, 0.5f}};
}

engine::GameObject* Rect(engine::GameObject* parent, const char* name, const Anchor& anchor,
                         glm::vec2 position, glm::vec2 size);
engine::UIText* Text(engine::GameObject* parent, const char* name, const Anchor& anchor,
                     glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                     engine::Color color = engine::Color::White(),
                     engine::TextAlign align = engine::TextAlign::Center);
engine::UIImage* Panel(engine::GameObject* parent, const char* name, const Anchor& anchor,
                       glm::vec2 position, glm::vec2 size, engine::Color color,
                       float cornerRadius = 0.0f);
// A rounded button with a caption.
engine::UIButton* Button(engine::GameObject* parent, const char* name, const Anchor& anchor,
                         glm::vec2 position, glm::vec2 size, const std::string& caption,
                         engine::Color fill, engine::Color textColor,
                         std::function<void()> onClick);

// A toast: pops in, holds, fades out, then switches its object off (ObjectDisable).
void AddToastAnimation(engine::GameObject* object, float hold);
// A status text: pops in and stays.
void AddPopAnimation(engine::GameObject* object);
// A dialog: "enter" scales and fades in; "exit" fades out and switches the object off.
void AddDialogAnimation(engine::GameObject* object);

}  // namespace ui
