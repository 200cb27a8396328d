#include "engine/ui/KeyPress.h"

#include "engine/input/Input.h"
#include "engine/ui/UINavigation.h"

namespace engine {

void PressKey(Key key, bool shift, InputDevice device) {
    // Noted first: what the key opens or changes below already names this device's controls.
    Input::NoteDevice(device);
    // A recording keeps the key itself; what it does below replays from it.
    Input::RecordKey(key, shift);
    const Input::Unrecorded quiet;
    switch (key) {
        case Key::Escape:
            UINavigation::Navigate(NavAction::Back);
            break;
        case Key::Up:
            Input::PressSwipeKey(SwipeKey::Up);
            UINavigation::Navigate(NavAction::Up);
            break;
        case Key::Down:
            Input::PressSwipeKey(SwipeKey::Down);
            UINavigation::Navigate(NavAction::Down);
            break;
        case Key::Left:
            Input::PressSwipeKey(SwipeKey::Left);
            UINavigation::Navigate(NavAction::Left);
            break;
        case Key::Right:
            Input::PressSwipeKey(SwipeKey::Right);
            UINavigation::Navigate(NavAction::Right);
            break;
        case Key::Tab:
            UINavigation::Navigate(shift ? NavAction::Previous : NavAction::Next);
            break;
        case Key::Return:
            UINavigation::Navigate(NavAction::Press);
            break;
        case Key::Space:
            Input::PressSwipeKey(SwipeKey::Down);
            UINavigation::Navigate(NavAction::Press);
            break;
        case Key::P:
            Input::PressPause();
            break;
    }
}

}  // namespace engine
