#include "colour/ColorUtils.h"

#include <algorithm>

#include "colour/PiecePalette.h"

namespace {
// Single-precision floats nearest to 1/3 and 2/3; the conversion is defined on these bits.
constexpr float ONE_THIRD = 0.33333334f;
constexpr float TWO_THIRDS = 0.6666667f;
}  // namespace

StackColor ColorUtils::FromColor(const engine::Color& color) {
    const float r = color.r;
    const float g = color.g;
    const float b = color.b;
    float max = r;
    if (g > max) max = g;
    if (b > max) max = b;
    float min = r;
    if (g < min) min = g;
    if (b < min) min = b;

    const float l = (max + min) * 0.5f;
    if (max == min) return {0.0f, 0.0f, l, color.a};

    const float d = max - min;
    const float s = l > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    // The channels are tested in r, g, b order so a tie always takes the same branch.
    float h = 0.0f;
    if (max == r) {
        h = (g - b) / d;
        // Keeps the hue in [0, 1) rather than letting magenta-side reds go negative.
        if (g < b) h += 6.0f;
    } else if (max == g) {
        h = (b - r) / d + 2.0f;
    } else if (max == b) {
        h = (r - g) / d + 4.0f;
    }
    return {h / 6.0f, s, l, color.a};
}

engine::Color ColorUtils::ToColor(const StackColor& c) {
    if (c.s == 0.0f) return {c.l, c.l, c.l, c.a};

    // A saturated colour at lightness 0 or 1 would lose its hue for good; keep a trace of it.
    float lightness = c.l > 0.0f ? c.l : 0.001f;
    if (lightness >= 1.0f) lightness = 0.999f;

    const float v2 =
        lightness < 0.5f ? lightness * (1.0f + c.s) : (c.s + lightness) - c.s * lightness;
    const float v1 = 2.0f * lightness - v2;
    return {GetRGB(v1, v2, c.h + ONE_THIRD), GetRGB(v1, v2, c.h), GetRGB(v1, v2, c.h - ONE_THIRD),
            c.a};
}

float ColorUtils::GetRGB(float v1, float v2, float h) {
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
    if (6.0f * h < 1.0f) return v1 + (v2 - v1) * h * 6.0f;
    if (2.0f * h < 1.0f) return v2;
    if (3.0f * h < 2.0f) return v1 + (v2 - v1) * (TWO_THIRDS - h) * 6.0f;
    return v1;
}

bool ColorUtils::IsEqual(const engine::Color& c, const engine::Color& d) {
    return c.r == d.r && c.g == d.g && c.b == d.b && c.a == d.a;
}

engine::Color32 ColorUtils::ToColor(std::uint32_t HexVal) {
    return {static_cast<std::uint8_t>((HexVal >> 16) & 0xFF),
            static_cast<std::uint8_t>((HexVal >> 8) & 0xFF),
            static_cast<std::uint8_t>(HexVal & 0xFF), 255};
}

float ColorUtils::RandomRange(float min, float max) {
    const float u = static_cast<float>(engine::Random::Cosmetic().NextDouble());
    return (max - min) * u + min;
}

float ColorUtils::RandomValue() {
    return static_cast<float>(engine::Random::Cosmetic().NextDouble());
}

engine::Color ColorUtils::GetRandomColor() {
    // Both draws come from the shared source, index first, so a seeded game replays its colours.
    const int index = engine::Random::Range(0, PiecePalette::kShapes);
    const bool reverse = engine::Random::Range(0, 2) == 1;
    StackColor color = PiecePalette::GetPatterColor(index, reverse);
    color.a = 1.0f;
    return color;
}

ColorUtils::BandStep ColorUtils::Band(int count, int stepColor) {
    const int k = count % stepColor;
    const float t =
        std::clamp(static_cast<float>(k) / static_cast<float>(stepColor - 1), 0.0f, 1.0f);
    return {k == 0, t};
}
