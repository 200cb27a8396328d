// What the font's files share among themselves: the code points a bake holds, the hash that names
// a font file and checks a cache, and the range of the kerning table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::font_internal {

inline constexpr int kAsciiFirst = 32;
inline constexpr int kAsciiCount = 95;

// Printable Latin-1, and the typographic marks UI texts tend to use.
std::vector<std::uint32_t> BakedCodepoints();

// FNV-1a, 64 bits: names the font file and the baker's settings in the cache, and checks it.
inline std::uint64_t Fnv1a(const void* data, std::size_t size,
                           std::uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace engine::font_internal
