// Base64 text of a byte string (RFC 4648): the standard alphabet with '+' and '/', '=' padding to
// a multiple of four characters, no line breaks. Used to hand the save-file bytes out as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

std::string Base64Encode(std::span<const std::uint8_t> bytes);
