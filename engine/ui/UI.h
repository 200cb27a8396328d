// The screen-space UI drawn over the 3D scene: rectangles anchored to their parent rectangle
// (the screen at the root) in reference pixels, text from a baked font atlas, images and
// panels, outlines, buttons that take clicks and taps, and animation controllers driven by named
// triggers. Layout adapts to the window's shape: the reference canvas is 540 x 960 and scales
// with the window's width or height, whichever is smaller relative to it. The layout rules, the
// draw order and the pointer rules are in engine/ui/UISystem.h.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// Rectangle of a UI object: anchors (0..1 of the parent rectangle, y up), an offset of the pivot
// from the anchor point in reference pixels, a size in reference pixels, a pivot (0..1), and a
// scale. When anchorMin != anchorMax on an axis the rectangle stretches, and size on that axis
// is added to the stretched span (negative to inset).
class UIRect : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 scale{1.0f, 1.0f};
    // Multiplies the alpha of this object's UI and its children (fades).
    float alpha = 1.0f;
    // Higher draws later within siblings.
    int order = 0;
    // When above 0, the widest the rect may be for its height (width / height): a wider span
    // narrows about the pivot's place. Keeps a column of a portrait shape in a wide window.
    float maxAspect = 0.0f;

    // The rectangle on screen in window pixels (x right, y down): min corner and size.
    // Valid after the backend's layout pass of the frame.
    glm::vec2 screenMin{0.0f};
    glm::vec2 screenSize{0.0f};
    // Whether a window-pixel point (y down) lies inside the laid-out rectangle.
    bool Contains(glm::vec2 pointYDown) const;
    // Window pixels per reference pixel for this object, its own and its parents' scale
    // included (valid after layout); text sizes and corner radii are multiplied by it.
    float pixelScale = 1.0f;

    UIRect();
    ~UIRect() override;
    // Every live rect in creation order (the layout pass starts from these).
    static const std::vector<UIRect*>& All();
};

enum class TextAlign { Left, Center, Right };

class UIText : public Component {
public:
    std::string text;
    float fontSize = 32.0f;  // reference pixels
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool outline = false;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.5f};
    float outlineWidth = 2.0f;
    // Quicksand Bold, or Regular when false.
    bool bold = true;
    // Space between lines as a multiple of the font's line height.
    float lineSpacing = 1.0f;

    void SetText(std::string value) { text = std::move(value); }
    // Width of the widest line in reference pixels at this text's size and weight.
    float PreferredWidth() const;
};

// A filled rectangle (optionally rounded), or an image from a PNG asset when `image` is set.
class UIImage : public Component {
public:
    Color color = Color::White();
    float cornerRadius = 0.0f;  // reference pixels
    // Asset path relative to the assets folder ("ui/pause.png"); empty draws a plain panel.
    std::string image;
    bool outline = false;
    Color outlineColor{1.0f, 1.0f, 1.0f, 1.0f};
    float outlineWidth = 2.0f;
    // Whether the panel catches the pointer (blocking buttons under it) while visible.
    bool raycastTarget = true;
};

// Takes clicks and taps inside its rectangle: pointer down and up inside, on an active object.
class UIButton : public Component {
public:
    std::function<void()> onClick;
    std::function<void()> onPointerDown;
    // A button that is a control of its own (a slider): Left and Right while it has the focus
    // call this with -1 or +1 instead of moving the focus, when set.
    std::function<void(int)> onStep;
    bool interactable = true;

    // Called by the UI input pass; public so tests and scripted runs can press a button.
    void Click() {
        if (interactable && onClick) onClick();
    }
};

// A keyframe animation of a UI object's rect (position offset, scale, alpha). `angle` is a turn
// in degrees about the view axis, for animators that pose scene objects (UI rects do not turn).
struct UIKey {
    float time;
    glm::vec2 offset;
    glm::vec2 scale;
    float alpha;
    float angle = 0.0f;
};
struct UIClip {
    std::string name;
    std::vector<UIKey> keys;
    bool loop = false;
    // Called once when a non-looping clip reaches its end.
    std::function<void()> onEnd;
};

// An animation controller: named triggers start clips. Driven by frame time in LateUpdate.
// Key offsets are added to the rect's anchoredPosition as it was at the first trigger; scale and
// alpha are set as they stand. A trigger restarts its clip and shows the first key at once; a
// non-looping clip holds its last key, then calls onEnd. Unknown triggers are logged.
// A subclass can pose something other than a UI rect by overriding Pose.
class Animator : public Component {
public:
    void AddClip(UIClip clip);
    void SetTrigger(const std::string& name);
    const std::string& current() const { return current_; }
    bool playing() const { return playing_; }
    // Whether a clip of that name was added.
    bool HasClip(const std::string& name) const;

protected:
    void LateUpdate() override;
    // Shows one sampled key. The default poses the object's UIRect, when it has one.
    virtual void Pose(const UIKey& key);

private:
    std::vector<UIClip> clips_;
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
    glm::vec2 baseOffset_{0.0f};
    bool baseKnown_ = false;
    int currentIndex_ = -1;
};

}  // namespace engine
