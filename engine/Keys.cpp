#include "engine/Keys.h"

#include <array>
#include <cctype>

#include "engine/Input.h"
#include "engine/UINavigation.h"

namespace engine {

namespace {

struct KeyName {
    const char* name;
    Key key;
};
constexpr std::array<KeyName, 8> kNames{{{"Return", Key::Return},
                                         {"Escape", Key::Escape},
                                         {"Up", Key::Up},
                                         {"Down", Key::Down},
                                         {"Left", Key::Left},
                                         {"Right", Key::Right},
                                         {"Tab", Key::Tab},
                                         {"Space", Key::Space}}};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void PressKey(Key key, bool shift) {
    switch (key) {
        case Key::Escape: UINavigation::Navigate(NavAction::Back); break;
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
        case Key::Tab: UINavigation::Navigate(shift ? NavAction::Previous : NavAction::Next); break;
        case Key::Return:
        case Key::Space: UINavigation::Navigate(NavAction::Press); break;
    }
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (const KeyName& k : kNames)
        if (SameName(name, k.name)) return k.key;
    return std::nullopt;
}

}  // namespace engine
