// Colour conversions, the piece palette lookup, the line colour gradient and the shape table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <queue>
#include <set>
#include <span>
#include <utility>

#include "board/FallingPatterns.h"
#include "colour/ColorUtils.h"
#include "colour/StackColor.h"
#include "colour/StackColorHandler.h"
#include "engine/core/Random.h"

namespace {

using engine::Color;

// Compares channel by channel within an absolute tolerance, alpha included. The checks are
// non-fatal, so one bad channel doesn't hide the others.
void ExpectNear(const Color& actual, const Color& expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Hue is a fraction of a full turn, so the table writes it in sixths: red at 0, green at 2/6, blue
// at 4/6.
struct HslCase {
    const char* name;
    Color rgb;
    StackColor hsl;
};

// At a tie for the largest channel, either branch must give the same hue. For red-green, the red
// branch gives (1 - 0) / 1 = 1 and the green one 2 + (0 - 1) / 1 = 1, both 1/6 of a turn. With g <
// b the red branch gives (0 - 0.5) / 1 = -0.5, and adding 6 makes it 5.5 / 6. The light row has d
// = 0.3 and max + min = 1.5, so s = 0.3 / 0.5 = 0.6.
TEST(ColorUtils, FromColorHueSaturationLightness) {
    const HslCase cases[] = {
        {"white", {1, 1, 1, 1}, {0, 0, 1, 1}},
        {"black keeps alpha", {0, 0, 0, 0.25f}, {0, 0, 0, 0.25f}},
        {"red", {1, 0, 0, 1}, {0, 1, 0.5f, 1}},
        {"green", {0, 1, 0, 1}, {2.0f / 6.0f, 1, 0.5f, 1}},
        {"blue", {0, 0, 1, 1}, {4.0f / 6.0f, 1, 0.5f, 1}},
        {"red with g < b wraps positive", {1, 0, 0.5f, 1}, {5.5f / 6.0f, 1, 0.5f, 1}},
        {"red-green tie", {1, 1, 0, 1}, {1.0f / 6.0f, 1, 0.5f, 1}},
        {"green-blue tie", {0, 1, 1, 1}, {3.0f / 6.0f, 1, 0.5f, 1}},
        {"red-blue tie", {1, 0, 1, 1}, {5.0f / 6.0f, 1, 0.5f, 1}},
        {"dark: s = d / (max + min)", {0.4f, 0.2f, 0.2f, 1}, {0, 1.0f / 3.0f, 0.3f, 1}},
        {"light: s = d / (2 - max - min)", {0.9f, 0.6f, 0.6f, 1}, {0, 0.6f, 0.75f, 1}},
    };
    for (const HslCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StackColor hsl = ColorUtils::FromColor(c.rgb);
        EXPECT_NEAR(hsl.h, c.hsl.h, 1e-6f);
        EXPECT_NEAR(hsl.s, c.hsl.s, 1e-6f);
        EXPECT_NEAR(hsl.l, c.hsl.l, 1e-6f);
        // Alpha takes no part in the arithmetic, so it is compared exactly while the other three
        // get a tolerance.
        EXPECT_EQ(hsl.a, c.hsl.a);
        // The hue range is half open: 1.0 would be red a second time, beside 0.
        EXPECT_GE(hsl.h, 0.0f);
        EXPECT_LT(hsl.h, 1.0f);
    }
}

// With zero saturation the lightness goes straight into r, g and b and the hue has no effect, so
// exact equality can be asked for.
TEST(ColorUtils, ToColorGreyIsExactAndUnclamped) {
    EXPECT_TRUE(ColorUtils::IsEqual(ColorUtils::ToColor(StackColor(0, 0, 1, 1)), Color::White()));
    EXPECT_TRUE(ColorUtils::IsEqual(ColorUtils::ToColor(StackColor(0.3f, 0, 0, 0.5f)),
                                    Color(0, 0, 0, 0.5f)));
    // Grey skips the lightness clamp altogether.
    EXPECT_TRUE(ColorUtils::IsEqual(ColorUtils::ToColor(StackColor(0, 0, 1.5f, 1)),
                                    Color(1.5f, 1.5f, 1.5f, 1)));
}

TEST(ColorUtils, ToColorClampsLightnessOfSaturatedColours) {
    // l = 0 works on 0.001: v2 = 0.002, v1 = 0.
    const Color dark = ColorUtils::ToColor(StackColor(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(dark.r, 0.002f);
    // The clamp keeps a saturated colour just off pure black, where its hue would be lost.
    EXPECT_GT(dark.r + dark.g + dark.b, 0.0f);
    // A lightness below the range lands on the same clamped value as 0, so the two results match
    // exactly.
    EXPECT_EQ(ColorUtils::ToColor(StackColor(0, 1, -0.5f, 1)).r, dark.r);
    // l = 1 works on 0.999: v2 = 1, v1 = 0.998.
    const Color light = ColorUtils::ToColor(StackColor(0, 1, 1, 1));
    EXPECT_NEAR(light.g, 0.998f, 1e-6f);
    EXPECT_LT(light.g, 1.0f);
    // The upper side mirrors this: lightness 2 and lightness 1 both work on 0.999.
    EXPECT_EQ(ColorUtils::ToColor(StackColor(0, 1, 2, 1)).g, light.g);
}

TEST(ColorUtils, GetRgbBranchesAndSingleWrap) {
    const float v1 = 0.2f, v2 = 0.8f;
    const std::pair<float, float> cases[] = {
        {0.1f, 0.56f},  // rising edge
        {0.4f, v2},     // plateau
        {0.6f, 0.44f},  // falling edge
        {0.9f, v1},     // floor
        {-0.2f, v1},    // wraps to 0.8
        {1.2f, v2},     // wraps to 0.2
        {-1.5f, -1.6f}  // one wrap only: works on -0.5, so the rising edge overshoots
    };
    for (auto [h, expected] : cases) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(ColorUtils::GetRGB(v1, v2, h), expected, 1e-6f);
    }
    // Exact equality is possible here because 0.8 lies on the floor and 0.2 on the plateau. Both
    // return v1 or v2 untouched, so rounding in the wrap can't show.
    EXPECT_EQ(ColorUtils::GetRGB(v1, v2, -0.2f), ColorUtils::GetRGB(v1, v2, 0.8f));
    EXPECT_EQ(ColorUtils::GetRGB(v1, v2, 1.2f), ColorUtils::GetRGB(v1, v2, 0.2f));
}

// One byte step is 1/255, about 0.004, so a tolerance of 1e-5 means no palette entry may shift by
// even a small part of a step.
TEST(ColorUtils, PalettesSurviveTheRoundTrip) {
    auto check = [](const engine::Color32& byteColour) {
        const Color rgb = byteColour.ToColor();
        // Goes through both implicit conversions.
        const StackColor hsl = rgb;
        const Color back = hsl;
        ExpectNear(back, rgb, 1e-5f);
    };
    for (const auto& c : FallingPatterns::colorPatterns) check(c);
    for (const auto& c : ColorUtils::colorThemePatterns) check(c);
}

TEST(ColorUtils, ThemePaletteIsTwentyTriplesEndingInWhite) {
    // Fatal on purpose: the loop below indexes up to entry 59, which this check guarantees to
    // exist.
    ASSERT_EQ(ColorUtils::colorThemePatterns.size() / 3, 20u);
    for (std::size_t k = 0; k < 20; ++k) {
        const auto& white = ColorUtils::colorThemePatterns[3 * k + 2];
        EXPECT_TRUE(white.r == 255 && white.g == 255 && white.b == 255) << "triple " << k;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(ColorUtils::colorThemePatterns[3 * k + i].a, 255);
    }
}

// The three values differ only in bits 24 to 31. Red, green and blue come from the lower three
// bytes, and alpha is 255 whatever the top byte holds.
TEST(ColorUtils, HexValIgnoresTopByte) {
    const std::uint32_t values[] = {0x00FF8040u, 0xFFFF8040u, 0x12FF8040u};
    for (std::uint32_t hex : values) {
        const engine::Color32 c = ColorUtils::ToColor(hex);
        EXPECT_EQ(c.r, 0xFF);
        EXPECT_EQ(c.g, 0x80);
        EXPECT_EQ(c.b, 0x40);
        EXPECT_EQ(c.a, 255);
    }
}

TEST(ColorUtils, IsEqualIsExact) {
    const Color base(0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_TRUE(ColorUtils::IsEqual(base, Color(0.1f, 0.2f, 0.3f, 1.0f)));
    EXPECT_FALSE(ColorUtils::IsEqual(base, Color(0.1f, 0.2f, 0.3f, 0.5f)));
    // nextafter gives the closest larger float, the smallest difference that can exist, and even
    // that must count as unequal.
    EXPECT_FALSE(ColorUtils::IsEqual(base, Color(std::nextafter(0.1f, 1.0f), 0.2f, 0.3f, 1.0f)));
    // NaN never equals itself, so a colour holding one is unequal even to an identical colour.
    EXPECT_FALSE(ColorUtils::IsEqual(Color(NAN, 0, 0, 1), Color(NAN, 0, 0, 1)));
}

TEST(ColorUtils, OwnRandomStaysInRangeAndLeavesSharedSourceAlone) {
    engine::Random::InitState(99);
    // Records the first shared draw after the seed. The reseed that follows rewinds the source, so
    // the same number must still be next after all the cosmetic draws.
    const std::uint64_t expectedNext = engine::Random::NextU64();
    engine::Random::InitState(99);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const float v = ColorUtils::RandomValue();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        const float r = ColorUtils::RandomRange(2.0f, 5.0f);
        EXPECT_GE(r, 2.0f);
        EXPECT_LE(r, 5.0f);
        seen.insert(v);
    }
    // Over 100 distinct values in 200 draws rules out a constant or a short cycle.
    EXPECT_GT(seen.size(), 100u);
    EXPECT_EQ(engine::Random::NextU64(), expectedNext);

    // The same seed replays the cosmetic draws too, so a seeded screenshot is the same picture.
    const auto firstDraws = [](std::uint64_t seed) {
        // Seeding the shared source restarts the cosmetic one as well, though cosmetic draws don't
        // advance the shared one.
        engine::Random::InitState(seed);
        // A braced list evaluates left to right, so the two draws keep their order in the vector.
        return std::vector<float>{ColorUtils::RandomValue(), ColorUtils::RandomValue()};
    };
    EXPECT_EQ(firstDraws(99), firstDraws(99));
    EXPECT_NE(firstDraws(99), firstDraws(100));
}

// The drawn index stops at 11, so entries 12 to 14 can be reached only through the mirror offset.
// Each of those needs one index and the mirror together, 1 chance in 24, which 2000 draws cover
// amply; the fixed seed makes the outcome repeatable.
TEST(ColorUtils, RandomColourReachesEveryPaletteEntryWithOpaqueAlpha) {
    engine::Random::InitState(7);
    std::set<int> drawn;
    for (int i = 0; i < 2000; ++i) {
        const Color c = ColorUtils::GetRandomColor();
        EXPECT_EQ(c.a, 1.0f);
        for (int e = 0; e < 15; ++e) {
            const Color p = FallingPatterns::colorPatterns[static_cast<std::size_t>(e)].ToColor();
            if (std::fabs(c.r - p.r) < 1e-5f && std::fabs(c.g - p.g) < 1e-5f &&
                std::fabs(c.b - p.b) < 1e-5f) {
                drawn.insert(e);
            }
        }
    }
    EXPECT_EQ(drawn.size(), 15u);
}

TEST(ColorUtils, RandomColourDrawsIndexThenMirrorFromSharedSource) {
    engine::Random::InitState(2024);
    // These two draws must keep the order and bounds used inside GetRandomColor. Swapping them, or
    // adding a draw between, would read the shared sequence differently and predict another
    // colour.
    const int index = engine::Random::Range(0, 12);
    const bool reverse = engine::Random::Range(0, 2) == 1;
    engine::Random::InitState(2024);
    ExpectNear(ColorUtils::GetRandomColor(), FallingPatterns::GetPatterColor(index, reverse),
               1e-5f);
}

// The mirror adds 3 to an index of 9 or more: 9 becomes 12, while 8 stays 8. A reversed 12 becomes
// 15, past the last entry, and gives white like any other index outside the palette.
TEST(FallingPatterns, PatterColorAppliesMirrorOffsetFromNineUp) {
    struct Case {
        int index;
        bool reverse;
        int entry;  // -1: outside the palette
    };
    const Case cases[] = {
        {9, true, 12},   {10, true, 13},  {11, true, 14},  {8, true, 8},
        {0, true, 0},    {11, false, 11}, {12, false, 12}, {14, false, 14},
        {-1, false, -1}, {15, false, -1}, {12, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.reverse ? " reversed" : ""));
        const Color expected =
            c.entry < 0
                ? Color::White()
                : FallingPatterns::colorPatterns[static_cast<std::size_t>(c.entry)].ToColor();
        EXPECT_TRUE(
            ColorUtils::IsEqual(FallingPatterns::GetPatterColor(c.index, c.reverse), expected));
    }
    EXPECT_TRUE(ColorUtils::IsEqual(FallingPatterns::GetPatterColor(9, true),
                                    ColorUtils::ToColor(0xFFB9FFu).ToColor()));
}

TEST(FallingPatterns, TwelveConnectedShapesWithTheirLineAndCubeCounts) {
    // Lines and cubes of patterns 0..11, lowest row first.
    const std::pair<int, int> expected[12] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {1, 2}, {2, 4},
                                              {2, 3}, {1, 3}, {3, 4}, {2, 4}, {3, 4}, {3, 4}};
    ASSERT_EQ(FallingPatterns::fallingPatterns.size(), 12u);
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        const FallingPattern& pattern =
            FallingPatterns::fallingPatterns[static_cast<std::size_t>(p)];
        EXPECT_EQ(pattern.size(), expected[p].first);
        std::set<std::pair<int, int>> cells;  // (row, slot)
        for (int row = 0; row < pattern.size(); ++row) {
            const std::span<const int> slots = pattern[row];
            EXPECT_GE(slots.size(), 1u);
            std::set<int> distinct(slots.begin(), slots.end());
            // A slot listed twice in one line would collapse in the set and make it smaller than
            // the span.
            EXPECT_EQ(distinct.size(), slots.size());
            for (int s : slots) {
                EXPECT_TRUE(s >= 0 && s < 4);
                cells.insert({row, s});
            }
        }
        EXPECT_EQ(static_cast<int>(cells.size()), expected[p].second);

        // Neighbours: the next slot round the same line, or the same slot one line up or down.
        std::set<std::pair<int, int>> reached = {*cells.begin()};
        // Flood fill from the lowest cell: the shape is connected when the fill reaches as many
        // cells as it has.
        std::queue<std::pair<int, int>> open;
        open.push(*cells.begin());
        while (!open.empty()) {
            const auto [row, slot] = open.front();
            open.pop();
            // Adding 3 modulo 4 steps one slot back without going negative: slot 0 goes to 3. Rows
            // don't wrap, and a row above or below the shape is dropped because it isn't in cells.
            const std::pair<int, int> next[] = {
                {row, (slot + 1) % 4}, {row, (slot + 3) % 4}, {row + 1, slot}, {row - 1, slot}};
            for (const auto& n : next) {
                // Membership must be tested first, or cells outside the shape would enter reached
                // and spoil the final count. insert reports true only the first time, so each cell
                // is queued once and the loop ends.
                if (cells.count(n) && reached.insert(n).second) open.push(n);
            }
        }
        EXPECT_EQ(reached.size(), cells.size()) << "shape is not connected";
    }
}

// The constructor takes two colours, and the first call moves the second into colorFrom and draws
// a third. The first colour is therefore never shown: calls 0 to 15 run from drawn[1] to drawn[2],
// calls 16 to 31 from drawn[2] to drawn[3].
TEST(StackColorHandler, BandsFadeBetweenSuccessiveRandomColours) {
    for (std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        engine::Random::InitState(seed);
        Color drawn[4];
        for (Color& c : drawn) c = ColorUtils::GetRandomColor();

        // The reseed must come before the handler is built, since its constructor already draws
        // from the shared source.
        engine::Random::InitState(seed);
        StackColorHandler handler;
        EXPECT_TRUE(ColorUtils::IsEqual(handler.colorFrom, drawn[0]));
        EXPECT_TRUE(ColorUtils::IsEqual(handler.colorTo, drawn[1]));
        EXPECT_EQ(handler.stepColor, 16);
        EXPECT_EQ(handler.count, 0);

        Color calls[32];
        for (int i = 0; i < 32; ++i) {
            calls[i] = handler.GetNextColor();
            EXPECT_EQ(handler.count, i + 1);
        }
        // Each band starts exactly on its first colour and ends on its second.
        for (int band = 0; band < 2; ++band) {
            const Color& from = drawn[band + 1];
            const Color& to = drawn[band + 2];
            EXPECT_TRUE(ColorUtils::IsEqual(calls[16 * band], from)) << "band " << band;
            ExpectNear(calls[16 * band + 15], to, 1e-6f);
            // Starts at the band's second call, so the step across the boundary between bands is
            // not judged.
            for (int i = 16 * band + 1; i < 16 * band + 16; ++i) {
                const float channels[4][3] = {{from.r, to.r, calls[i].r - calls[i - 1].r},
                                              {from.g, to.g, calls[i].g - calls[i - 1].g},
                                              {from.b, to.b, calls[i].b - calls[i - 1].b},
                                              {from.a, to.a, calls[i].a - calls[i - 1].a}};
                for (const auto& [start, end, step] : channels) {
                    // The product is negative only when a channel moves away from its target;
                    // standing still passes.
                    EXPECT_GE(step * (end - start), 0.0f) << "call " << i << " turns back";
                }
            }
        }
        // Call 16 drew the fourth colour as the second band's target.
        EXPECT_TRUE(ColorUtils::IsEqual(handler.colorTo, drawn[3]));
        // These calls go into a third band, which shows that count runs on across bands, 32 + 8 =
        // 40, and doesn't restart at 16.
        for (int i = 0; i < 8; ++i) handler.GetNextColor();
        EXPECT_EQ(handler.count, 40);
    }
}

}  // namespace
