// Legibility against a drifting background: the relative luminance and contrast ratio of two
// colours (as the web's accessibility guidelines define them, on sRGB channels), the blend the UI
// draws with, the sky the camera draws, and inks that keep a contrast by moving only the
// lightness of a theme colour (so they stay in its hue). ThemeInks turns one step of the theme
// drift into every colour the screens need to stay readable over it.
#pragma once

#include <array>
#include <initializer_list>

#include "engine/core/Color.h"

namespace contrast {

// 0 for black to 1 for white; alpha is ignored.
float Luminance(const engine::Color& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminance, 21 for black on white.
float Ratio(const engine::Color& a, const engine::Color& b);
// `top` drawn over `below` with top's alpha (straight alpha, as the UI blends); opaque result.
engine::Color Over(const engine::Color& top, const engine::Color& below);
// The camera's sky at a row of the window, fromTop 0 at the top row and 1 at the bottom one:
// the same linear blend of the two colours the gradient shader makes.
engine::Color Sky(const engine::Color& top, const engine::Color& bottom, float fromTop);
// The smallest ratio of `ink` against any of `behind`.
float WorstRatio(const engine::Color& ink, std::initializer_list<engine::Color> behind);

// tint's hue and saturation at the lightness nearest to `startLightness` on the dark side
// (Deepen) or the light side (Lighten) that keeps minRatio against every colour of `behind`;
// the darkest or lightest colour of that hue when none does. Opaque.
engine::Color Deepen(const engine::Color& tint, float startLightness,
                     std::initializer_list<engine::Color> behind, float minRatio);
engine::Color Lighten(const engine::Color& tint, float startLightness,
                      std::initializer_list<engine::Color> behind, float minRatio);

}  // namespace contrast

// The readable colours for one step of the theme (strong shade, pale shade, white), each picked
// with a margin over what it must keep so that 8-bit rounding, the sky's dither and the glyphs'
// soft edges do not take it under.
struct ThemeInks {
    // Text must keep 4.5:1 against what is behind it; the moving piece's rim 1.5:1 against the sky.
    static constexpr float kTextRatio = 4.5f;
    static constexpr float kRimRatio = 1.5f;
    static constexpr float kTextAim = 4.9f;
    static constexpr float kRimAim = 2.1f;
    // The lightest inks drawn over the sky with a halo: the HUD's white and the warm colours of
    // the countdown's warning and of its bonus.
    static constexpr std::array<engine::Color, 3> kHaloInks = {{
        {1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 0.62f, 0.3f, 1.0f},
        {1.0f, 0.93f, 0.55f, 1.0f},
    }};
    // Where the player's piece sits on the window (fractions from the top): the camera holds the
    // zone it moves in there.
    static constexpr float kPieceTop = 0.02f;
    static constexpr float kPieceBottom = 0.46f;

    // The soft deep rim round the HUD's white texts: the strong shade's hue, dark enough for
    // every halo ink.
    engine::Color halo;
    // The plate behind the menu's subtitle and its opacity: dark enough that white keeps its
    // ratio even with a white piece of the demo tower behind the plate.
    engine::Color plate;
    // The moving piece's rim: dark on a light sky, light on a dark one, in the sky's hue.
    engine::Color rim;
    // The discs of the HUD's round buttons: the halo's colour, only as opaque as their white
    // glyphs need on the sky at the top of the window (the ratio of shapes, 3:1).
    engine::Color disc;
    static constexpr float kShapeRatio = 3.0f;
    static constexpr float kShapeAim = 3.3f;
    static constexpr float kDiscRow = 0.06f;

    static ThemeInks For(const std::array<engine::Color, 3>& theme);
};

// A title on a solid band of the theme's strong shade (the game-over card's): white when white
// reads on it; else a deep ink of the band's own hue; and when that would have to be nearly black
// (a mid-tone band), white again on the band deepened just enough.
struct BandInks {
    engine::Color band;
    engine::Color ink;
    // The title's soft shadow under it: dark under a white title, light under a deep one.
    engine::Color shadow;

    static BandInks For(const engine::Color& strongShade);
};
