// Menus without a pointer: a visible focus that moves over the buttons of the panel or dialog on
// top, and presses the focused one. Every input device speaks the same small set of actions:
//
//   keyboard      arrows -> Up/Down/Left/Right, Tab -> Next (Shift+Tab -> Previous),
//                 Return/Space -> Press, Escape -> Back         (engine/ui/KeyPress.h maps them)
//   gamepad       d-pad -> Up/Down/Left/Right, A -> Press, B -> Back
//   scripts       "TIME key NAME" lines go through the keyboard mapping
//
// A device calls Navigate(action) between frames, from its event handling; the UI input pass
// applies the queued actions once the frame's events are in (UISystem::HandleInput calls Apply).
// Back is the platform's back key: Navigate(Back) is Input::PressBack, read by the screens as
// Input::GetBackKeyDown() in the same frame.
//
// Where the focus lives: a UIFocusScope marks a panel or dialog. The scope on top is the active
// one (in the hierarchy) with the highest `layer`, the later-made one on a tie; only its buttons
// (active, enabled, interactable, laid out) take the focus. When another scope comes on top the
// focus goes to its first button, in hierarchy order, or back to the button it had when the scope
// was only covered (a dialog over a panel). A scope that was switched off starts again at its
// first button. Without a scope nothing takes the focus and the actions other than Back do
// nothing, so arrow keys in the game stay swipes only.
//
// Up/Down/Left/Right go to the nearest button whose centre lies that way, the off-axis distance
// counting twice; with none that way the focus stays. A focused button with onStep (a slider)
// takes Left and Right itself. Next and Previous walk hierarchy order and
// wrap. The focus is drawn as a ring around the focused button once an action (Back too) has been
// used, and hidden again by the next pointer press; it is there either way, so the first key press
// acts on the first button.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class UIButton;
class UIImage;

enum class NavAction : std::uint8_t { Up, Down, Left, Right, Next, Previous, Press, Back };

// Marks the object as a panel or dialog whose buttons the focus walks.
class UIFocusScope : public Component {
public:
    // Higher scopes cover lower ones (dialogs over panels).
    int layer = 0;

    UIFocusScope();
    ~UIFocusScope() override;

private:
    friend class UINavigation;
    // The focus this scope had when another scope covered it; compared, never followed, until
    // it is found among the scope's buttons again.
    const UIButton* remembered_ = nullptr;
};

class UINavigation {
public:
    // The one entry point for every device. Queued until Apply; Back takes effect at once.
    static void Navigate(NavAction action);

    // Applies the queued actions against the last layout, follows scope changes and hides the
    // ring on a pointer press. Called by the UI input pass once per frame.
    static void Apply();
    // Whether actions wait for Apply.
    static bool pending();

    // The focused button, or nullptr. Valid until the objects change; compare, do not keep.
    static UIButton* focused();
    // Whether the ring is shown.
    static bool visible();
    // The scope on top, or nullptr.
    static UIFocusScope* topScope();

    // The ring: a light rounded outline `padding` reference pixels outside the button inside a
    // dark one, so that it shows on white cards and on colour alike.
    struct Style {
        Color inner{1.0f, 1.0f, 1.0f, 1.0f};
        Color outer{0.12f, 0.14f, 0.2f, 0.9f};
        float width = 3.0f;
        float padding = 5.0f;
    };
    static Style& style();
    // Whether the layout draws the ring around this button.
    static bool ShowsRingOn(const UIButton* button);
    // The two outlines to draw around a button with the given corner radius, outer first: the
    // image and its distance outside the button, in reference pixels.
    struct Ring {
        const UIImage* image;
        float padding;
    };
    static std::array<Ring, 2> RingsFor(float buttonCornerRadius);

    // Forgets focus and queued actions (scene changes, tests).
    static void Reset();
};

}  // namespace engine
