// The platform names of the keys, as headless scripts and recorded sessions write them. Apart
// from Keys.cpp, which delivers the presses, so that reading a name needs no input or UI.
#include <array>
#include <cctype>

#include "engine/input/Keys.h"

namespace engine {

namespace {

struct NamedKey {
    const char* name;
    Key key;
};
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
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const char* KeyName(Key key) {
    for (const NamedKey& k : kNames)
        if (k.key == key) return k.name;
    return "";
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (const NamedKey& k : kNames)
        if (SameName(name, k.name)) return k.key;
    return std::nullopt;
}

}  // namespace engine
