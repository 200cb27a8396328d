// The keys the game reads, by what they do, and their platform names ("Return", "Escape", "Up",
// ...), which headless scripts use. What a key press does is engine/ui/KeyPress.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : std::uint8_t { Return, Escape, Up, Down, Left, Right, Tab, Space, P };

// The key for a platform key name, matched without regard to case; nothing for other names.
std::optional<Key> KeyFromName(std::string_view name);
// The platform name of a key ("Return", "Up", ...), as KeyFromName reads it.
const char* KeyName(Key key);

}  // namespace engine
