/*
 * Turns a key press into game and menu input, and converts keys to names and back. PressKey
 * records the key, then passes it to Input, UINavigation or both. The two name lookups scan one
 * table, so they agree on every entry.
 */
#include "engine/Keys.h"

#include <array>
#include <cctype>

#include "engine/Input.h"
#include "engine/UINavigation.h"

namespace engine {

namespace {

struct NamedKey {
    const char* name;
    Key key;
};
// A key missing here has no name in either direction. The array size must match the entries: a
// larger one would leave a null name for the lookups to read.
constexpr std::array<NamedKey, 9> kNames{{{"Return", Key::Return},
                                         {"Escape", Key::Escape},
                                         {"Up", Key::Up},
                                         {"Down", Key::Down},
                                         {"Left", Key::Left},
                                         {"Right", Key::Right},
                                         {"Tab", Key::Tab},
                                         {"Space", Key::Space},
                                         {"P", Key::P}}};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, hence the casts. "escape" matches "Escape".
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void PressKey(Key key, bool shift) {
    // A recording keeps the key itself; what it does below replays from it.
    Input::RecordKey(key, shift);
    // Stands after RecordKey and lives until the function returns, so it covers every call in the
    // switch.
    const Input::Unrecorded quiet;
    switch (key) {
        case Key::Escape: UINavigation::Navigate(NavAction::Back); break;
        // Arrow keys feed both the swipe input and the menu focus.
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
        // The switch looks at shift for Tab alone.
        case Key::Tab: UINavigation::Navigate(shift ? NavAction::Previous : NavAction::Next); break;
        case Key::Return: UINavigation::Navigate(NavAction::Press); break;
        // Space is a downward swipe as well as a press, while Return only presses.
        case Key::Space:
            Input::PressSwipeKey(SwipeKey::Down);
            UINavigation::Navigate(NavAction::Press);
            break;
        case Key::P: Input::PressPause(); break;
    }
}

const char* KeyName(Key key) {
    for (const NamedKey& k : kNames)
        if (k.key == key) return k.name;
    // An empty string marks an unnamed key; KeyFromName finds no match for it.
    return "";
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (const NamedKey& k : kNames)
        if (SameName(name, k.name)) return k.key;
    return std::nullopt;
}

}  // namespace engine
