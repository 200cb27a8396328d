/*
 * Steps a three-colour theme between randomly chosen palette triples, blending all three colours
 * by one shared fraction.
 */
#include "colour/ThemeColorHandler.h"

#include "colour/ColorUtils.h"
#include "engine/core/Random.h"

ThemeColorHandler::ThemeColorHandler() {
    LoadRandomTriple(colorFrom);
    LoadRandomTriple(colorTo);
}

void ThemeColorHandler::LoadRandomTriple(std::array<engine::Color, 3>& into) const {
    const int triples = static_cast<int>(ColorUtils::colorThemePatterns.size()) / 3;
    const int k = engine::Random::Range(0, triples);
    // The entries are read as a block so the shades belong together: k = 2 takes entries 6, 7 and
    // 8.
    for (int i = 0; i < 3; ++i)
        into[static_cast<std::size_t>(i)] =
            ColorUtils::colorThemePatterns[static_cast<std::size_t>(3 * k + i)].ToColor();
    into[2].a = alpha;
}

std::array<engine::Color, 3> ThemeColorHandler::GetNextColor() {
    const ColorUtils::BandStep step = ColorUtils::Band(count, stepColor);
    if (step.startsBand) {
        // The old target must be copied before it is overwritten, or the drift would jump.
        colorFrom = colorTo;
        LoadRandomTriple(colorTo);
    }
    std::array<engine::Color, 3> result;
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = engine::LerpUnclamped(colorFrom[i], colorTo[i], step.t);
    ++count;
    return result;
}
