// A colour as hue, saturation, lightness and alpha. The piece gradient and the theme drift work on
// ordinary colours, but the palettes are adjusted in this form, so it converts implicitly to and
// from engine::Color: a StackColor can be passed where a colour is expected and the other way
// round. The conversions themselves live in ColorUtils.
#pragma once

#include "engine/core/Color.h"

struct StackColor {
    float h = 0.0f;  // fraction of the full circle, 0 <= h < 1
    float s = 0.0f;
    float l = 0.0f;
    float a = 0.0f;  // carried through both conversions unchanged

    constexpr StackColor() = default;
    constexpr StackColor(float h_, float s_, float l_, float a_) : h(h_), s(s_), l(l_), a(a_) {}
    // Same as ColorUtils::FromColor(color).
    StackColor(const engine::Color& color);

    // Same as ColorUtils::ToColor(*this).
    operator engine::Color() const;
};
