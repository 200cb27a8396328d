// UTF-8 as the UI's texts are written: decoded a code point at a time, without trusting the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// The next code point of UTF-8 text at byte i, advancing i. A malformed byte gives U+FFFD and
// advances by one.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& i);

}  // namespace engine
