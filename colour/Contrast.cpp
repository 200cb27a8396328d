#include "colour/Contrast.h"

#include <algorithm>
#include <cmath>

#include "colour/ColorUtils.h"

using engine::Color;

namespace contrast {

namespace {

float Linear(float channel) {
    const float c = std::clamp(channel, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Lightness steps of the search: finer than one step of 8 bits would show.
constexpr float kStep = 1.0f / 512.0f;

Color AtLightness(const StackColor& hsl, float l) {
    Color c = ColorUtils::ToColor(StackColor(hsl.h, hsl.s, std::clamp(l, 0.0f, 1.0f), 1.0f));
    c.a = 1.0f;
    return c;
}

Color Search(const Color& tint, float start, std::initializer_list<Color> behind, float minRatio,
             float direction) {
    const StackColor hsl = ColorUtils::FromColor(tint);
    const int steps = static_cast<int>(1.0f / kStep) + 1;
    for (int i = 0; i <= steps; ++i) {
        const Color c = AtLightness(hsl, start + direction * kStep * static_cast<float>(i));
        if (WorstRatio(c, behind) >= minRatio) return c;
    }
    return AtLightness(hsl, direction < 0.0f ? 0.0f : 1.0f);
}

}  // namespace

float Luminance(const Color& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float Ratio(const Color& a, const Color& b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(const Color& top, const Color& below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + below.r * (1.0f - a), top.g * a + below.g * (1.0f - a),
            top.b * a + below.b * (1.0f - a), 1.0f};
}

Color Sky(const Color& top, const Color& bottom, float fromTop) {
    Color c = engine::LerpUnclamped(bottom, top, 1.0f - std::clamp(fromTop, 0.0f, 1.0f));
    c.a = 1.0f;
    return c;
}

float WorstRatio(const Color& ink, std::initializer_list<Color> behind) {
    float worst = 21.0f;
    for (const Color& b : behind) worst = std::min(worst, Ratio(ink, b));
    return worst;
}

Color Deepen(const Color& tint, float startLightness, std::initializer_list<Color> behind,
             float minRatio) {
    return Search(tint, startLightness, behind, minRatio, -1.0f);
}

Color Lighten(const Color& tint, float startLightness, std::initializer_list<Color> behind,
              float minRatio) {
    return Search(tint, startLightness, behind, minRatio, 1.0f);
}

}  // namespace contrast

ThemeInks ThemeInks::For(const std::array<Color, 3>& theme) {
    using namespace contrast;
    const Color strong = theme[0];
    const Color pale = theme[1];
    ThemeInks inks;

    // Never lighter than a deep shade, so the halo reads as one even on the darkest themes.
    const float deep = std::min(ColorUtils::FromColor(strong).l, 0.32f);
    inks.halo = Deepen(strong, deep, {kHaloInks[0], kHaloInks[1], kHaloInks[2]}, kTextAim);

    // The plate lets a little of what is behind show: the sky at the subtitle's row, or the demo
    // tower at its lightest (white) or darkest.
    constexpr float kPlateAlpha = 0.8f;
    constexpr float kPlateRow = 0.2f;
    const StackColor plateHsl = ColorUtils::FromColor(strong);
    constexpr int steps = 512;
    inks.plate = Color(0.0f, 0.0f, 0.0f, kPlateAlpha);
    for (int i = 0; i <= steps; ++i) {
        Color c = ColorUtils::ToColor(
            StackColor(plateHsl.h, plateHsl.s * 0.8f,
                       std::max(deep - static_cast<float>(i) / steps, 0.0f), 1.0f));
        c.a = kPlateAlpha;
        const Color white = Over(c, Color::White());
        const Color sky = Over(c, Sky(strong, pale, kPlateRow));
        if (WorstRatio(Color::White(), {white, sky}) >= kTextAim) {
            inks.plate = c;
            break;
        }
    }

    // The discs keep a trace of themselves where the sky alone would do.
    constexpr float kLeastDiscAlpha = 0.25f;
    const Color discSky = Sky(strong, pale, kDiscRow);
    inks.disc = Color(inks.halo.r, inks.halo.g, inks.halo.b, 1.0f);
    for (float a = kLeastDiscAlpha; a < 1.0f; a += 1.0f / 256.0f) {
        const Color c(inks.halo.r, inks.halo.g, inks.halo.b, a);
        if (Ratio(Color::White(), Over(c, discSky)) >= kShapeAim) {
            inks.disc = c;
            break;
        }
    }

    // The rim keeps its ratio against the sky all over the piece's zone; it goes to the side
    // (dark or light) that has more room, and only as far from the sky as it needs to.
    const Color high = Sky(strong, pale, kPieceTop);
    const Color middle = Sky(strong, pale, 0.5f * (kPieceTop + kPieceBottom));
    const Color low = Sky(strong, pale, kPieceBottom);
    const float skyLightness = ColorUtils::FromColor(middle).l;
    const bool dark = WorstRatio(Color::Black(), {high, middle, low}) >=
                      WorstRatio(Color::White(), {high, middle, low});
    inks.rim = dark ? Deepen(middle, skyLightness, {high, middle, low}, kRimAim)
                    : Lighten(middle, skyLightness, {high, middle, low}, kRimAim);
    return inks;
}

BandInks BandInks::For(const Color& strongShade) {
    using namespace contrast;
    Color band = strongShade;
    band.a = 1.0f;
    const Color darkShadow{0.0f, 0.0f, 0.0f, 0.16f};
    if (Ratio(Color::White(), band) >= ThemeInks::kTextAim)
        return {band, Color::White(), darkShadow};
    // A deep ink darker than this would read as black rather than as the band's own hue (and a
    // search that found none ends darker still).
    constexpr float kDeepestInk = 0.12f;
    const Color deep = Deepen(band, 0.3f, {band}, ThemeInks::kTextAim);
    if (ColorUtils::FromColor(deep).l >= kDeepestInk)
        return {band, deep, Color{1.0f, 1.0f, 1.0f, 0.3f}};
    const Color deeper =
        Deepen(band, ColorUtils::FromColor(band).l, {Color::White()}, ThemeInks::kTextAim);
    return {deeper, Color::White(), darkShadow};
}
