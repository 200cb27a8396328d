// Pure colour helpers: the HSL conversions behind StackColor, exact equality, a private random
// stream for small visual jitter, the random piece colour that seeds every gradient, and the
// background theme palette. Nothing here touches a scene; the float steps are fixed so that the
// same input gives the same bits on every platform.
#pragma once

#include <array>
#include <cstdint>

#include "colour/StackColor.h"
#include "engine/core/Color.h"
#include "engine/core/Random.h"

class ColorUtils {
public:
    ColorUtils() = delete;

    // A stream of its own, seeded from the clock, so RandomRange and RandomValue never shift the
    // shared source that a seeded game replays from.
    static engine::Xoshiro256 Random;

    // 20 triples (strong shade, pale shade, white) of the Material 500 and 100 shades; triple k
    // is entries 3k..3k+2. Count triples as size() / 3.
    static constexpr std::array<engine::Color32, 60> colorThemePatterns = {{
        {33, 150, 243, 255},  {187, 222, 251, 255}, {255, 255, 255, 255},  // blue
        {244, 67, 54, 255},   {255, 205, 210, 255}, {255, 255, 255, 255},  // red
        {233, 30, 99, 255},   {248, 187, 208, 255}, {255, 255, 255, 255},  // pink
        {156, 39, 176, 255},  {225, 190, 231, 255}, {255, 255, 255, 255},  // purple
        {103, 58, 183, 255},  {209, 196, 233, 255}, {255, 255, 255, 255},  // deep purple
        {63, 81, 181, 255},   {197, 202, 233, 255}, {255, 255, 255, 255},  // indigo
        {33, 150, 243, 255},  {187, 222, 251, 255}, {255, 255, 255, 255},  // blue
        {3, 169, 244, 255},   {179, 229, 252, 255}, {255, 255, 255, 255},  // light blue
        {0, 188, 212, 255},   {178, 235, 242, 255}, {255, 255, 255, 255},  // cyan
        {0, 150, 136, 255},   {178, 223, 219, 255}, {255, 255, 255, 255},  // teal
        {76, 175, 80, 255},   {200, 230, 201, 255}, {255, 255, 255, 255},  // green
        {139, 195, 74, 255},  {220, 237, 200, 255}, {255, 255, 255, 255},  // light green
        {205, 220, 57, 255},  {240, 244, 195, 255}, {255, 255, 255, 255},  // lime
        {255, 235, 59, 255},  {255, 249, 196, 255}, {255, 255, 255, 255},  // yellow
        {255, 193, 7, 255},   {255, 236, 179, 255}, {255, 255, 255, 255},  // amber
        {255, 152, 0, 255},   {255, 224, 178, 255}, {255, 255, 255, 255},  // orange
        {255, 87, 34, 255},   {255, 204, 188, 255}, {255, 255, 255, 255},  // deep orange
        {121, 85, 72, 255},   {215, 204, 200, 255}, {255, 255, 255, 255},  // brown
        {158, 158, 158, 255}, {245, 245, 245, 255}, {255, 255, 255, 255},  // grey
        {96, 125, 139, 255},  {207, 216, 220, 255}, {255, 255, 255, 255},  // blue grey
    }};

    // RGB to HSL; alpha copied.
    static StackColor FromColor(const engine::Color& color);
    // HSL to RGB; alpha copied. With s > 0 the lightness is held inside (0.001, 0.999).
    static engine::Color ToColor(const StackColor& c);
    // One channel of the HSL to RGB conversion, for hue h shifted by the channel's third.
    static float GetRGB(float v1, float v2, float h);
    // Exact float equality of all four channels, no tolerance.
    static bool IsEqual(const engine::Color& c, const engine::Color& d);
    // 0xRRGGBB to a byte colour with alpha 255; the top eight bits are ignored.
    static engine::Color32 ToColor(std::uint32_t HexVal);
    // (max - min) * u + min with u from Random in [0, 1) narrowed to float.
    static float RandomRange(float min, float max);
    // The next value of Random in [0, 1) narrowed to float.
    static float RandomValue();
    // A piece palette colour drawn from the shared source, passed through HSL with alpha 1.
    static engine::Color GetRandomColor();

    // Call number count of a colour drift made of bands of stepColor calls: whether the call
    // starts a new band (the caller then moves its end colour to the start and draws a new
    // end), and the blend fraction from the band's start colour to its end, 0 to 1 inclusive.
    struct BandStep {
        bool startsBand;
        float t;
    };
    static BandStep Band(int count, int stepColor);
};
