// The one place that says what each key does. The platform maps its key codes onto Key and calls
// PressKey; headless scripts name keys by the platform's key names and come through here too, so
// a scripted key press acts exactly as a real one.
//
//   Escape          the back key (Input::PressBack)
//   Up/Down/Left/Right  a swipe that way (the game) and a focus move (menus)
//   Tab             focus to the next button (Shift: the previous one)
//   Return          press the focused button
//   Space           press the focused button; in the game also a drop (a downward swipe)
//   P               the pause key (Input::PressPause)
#pragma once

#include "engine/input/Input.h"
#include "engine/input/Keys.h"

namespace engine {

// Delivers a key press (not a repeat) between frames. A pad's buttons arrive as the keys they
// stand for, with `device` saying so (Input::lastDevice).
void PressKey(Key key, bool shift = false, InputDevice device = InputDevice::Keyboard);

}  // namespace engine
