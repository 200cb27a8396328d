/*
 * Packs bytes into 24-bit groups and looks up each six-bit slice in the alphabet, then pads the
 * one or two bytes left over; empty input gives empty text.
 */
#include "data/Base64.h"

#include <cstddef>

namespace {

constexpr char BASE64_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);

    // Every three bytes become four characters of six bits each; a short last group is padded
    // with '=' for each byte it lacks.
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The first byte takes the top bits: 4D 61 6E gives slices 19, 22, 5 and 46, so "TWFu".
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += BASE64_ALPHABET[(group >> 18) & 0x3F];
        text += BASE64_ALPHABET[(group >> 12) & 0x3F];
        text += BASE64_ALPHABET[(group >> 6) & 0x3F];
        text += BASE64_ALPHABET[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // Absent bytes count as zero bits: 4D alone gives slices 19 and 16, so "TQ==".
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        text += BASE64_ALPHABET[(group >> 18) & 0x3F];
        text += BASE64_ALPHABET[(group >> 12) & 0x3F];
        text += "==";
    } else if (rest == 2) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        text += BASE64_ALPHABET[(group >> 18) & 0x3F];
        text += BASE64_ALPHABET[(group >> 12) & 0x3F];
        text += BASE64_ALPHABET[(group >> 6) & 0x3F];
        text += '=';
    }
    return text;
}
