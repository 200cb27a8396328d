// The UI passes of a frame. Layout places every UI rect for the window's size and lists what to
// draw, back to front; the input pass turns this frame's pointer press and release into button
// presses against the last layout. Backends call Layout from Render; the loop calls HandleInput
// after the frame's events (and any scripted input) are in, before the world's frame begins.
//
// Layout: the reference canvas is 540 x 960 and one reference pixel is
// ScaleFactor(w, h) = min(w / 540, h / 960) window pixels. A root rect (one whose object has no
// ancestor with a UIRect) is placed in the whole window. Along each axis a rect spans from its
// anchorMin to its anchorMax point of the parent's rect, plus `size`; its pivot sits at
// anchorMin + pivot * span + anchoredPosition, and it extends around the pivot by its size
// times pivot and (1 - pivot); a maxAspect above 0 caps its width at that many times its height.
// Its scale then scales it and all its children about the pivot.
// Children are ordered by `order`, then creation; later ones draw on top and take the pointer
// first. Objects without a UIRect pass their parent's rect on to their children.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class GameObject;
class UIButton;
class UIImage;
class UIText;

struct UIDrawItem {
    enum class Kind : std::uint8_t { Panel, Image, Text };
    Kind kind = Kind::Panel;
    const UIImage* image = nullptr;
    const UIText* text = nullptr;
    // Window pixels, y down.
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    // Alpha of the object's chain of rects, times nothing else (colours add their own).
    float alpha = 1.0f;
    // Window pixels per reference pixel (rect scales included).
    float pixelScale = 1.0f;
};

class UISystem {
public:
    static constexpr float kReferenceWidth = 540.0f;
    static constexpr float kReferenceHeight = 960.0f;

    static float ScaleFactor(int widthPx, int heightPx);

    // Lays out every rect for a window of widthPx x heightPx and rebuilds the draw list.
    static void Layout(int widthPx, int heightPx);
    static const std::vector<UIDrawItem>& drawList();
    // A card's shade: a plain panel over the whole window that lets at most this much of what
    // is under it through.
    static constexpr float kCoverAlpha = 0.5f;
    // The last layout's topmost shade (an index into drawList()), or -1 when none covers the
    // window: the 3D scene and everything listed before it are seen only through it.
    static int coverIndex();
    // How much of what is under it the shade hides (its alpha, times its colour's): 0 for none.
    static float coverOpacity();
    // A digest of what the last layout drew over its shade (the whole list when there is none)
    // and of the window's size: where each item is, its alpha, its text and image; not its
    // colours, which drift with the theme. Equal digests: nothing over the shade moved.
    static std::uint64_t overCoverDigest();
    // The window size of the last layout in pixels; 0 x 0 before the first.
    static glm::ivec2 windowSize();

    // Presses buttons from this frame's pointer flags (Input::GetPointerDown/GetPointerUp): a
    // press calls onPointerDown of the button under the pointer, a release over the same button
    // clicks it. Before that, the focus navigation's queued actions (engine/ui/UINavigation.h) are
    // applied.
    static void HandleInput();
    // The button that would take the pointer at a window point (y down) in the last layout, or
    // nullptr when none does or a visible panel above it catches the pointer. Call it only while
    // that layout's objects still exist (HandleInput lays out afresh before it asks).
    static UIButton* ButtonAt(glm::vec2 pointYDown);
    // Forgets a press in progress (scene changes, tests).
    static void Reset();
};

}  // namespace engine
