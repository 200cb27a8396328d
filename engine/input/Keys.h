// The keys the game reads, by what they do, and the one place that says what each does. The
// platform maps its key codes onto Key and calls PressKey; headless scripts name keys by the
// platform's key names ("Return", "Escape", "Up", ...) and come through here too, so a scripted
// key press acts exactly as a real one.
//
//   Escape          the back key (Input::PressBack)
//   Up/Down/Left/Right  a swipe that way (the game) and a focus move (menus)
//   Tab             focus to the next button (Shift: the previous one)
//   Return          press the focused button
//   Space           press the focused button; in the game also a drop (a downward swipe)
//   P               the pause key (Input::PressPause)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : std::uint8_t { Return, Escape, Up, Down, Left, Right, Tab, Space, P };

// Delivers a key press (not a repeat) between frames.
void PressKey(Key key, bool shift = false);

// The key for a platform key name, matched without regard to case; nothing for other names.
std::optional<Key> KeyFromName(std::string_view name);
// The platform name of a key ("Return", "Up", ...), as KeyFromName reads it.
const char* KeyName(Key key);

}  // namespace engine
