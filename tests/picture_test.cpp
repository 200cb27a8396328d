// The picture comparison the screen tests share, and the frames a software driver draws with
// its savings between frames against the same frames drawn in full.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/PictureCompare.h"
#include "tests/TestWorld.h"

namespace {

using testing_support::ComparePictures;
using testing_support::LooksTheSame;

// A flat grey picture with an optional square of changed pixels.
std::vector<std::uint8_t> Grey(int w, int h, int spotX = 0, int spotY = 0, int spotSize = 0,
                               int spotDelta = 0) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3, 100);
    for (int y = spotY; y < spotY + spotSize; ++y)
        for (int x = spotX; x < spotX + spotSize; ++x)
            for (int c = 0; c < 3; ++c)
                p[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                    static_cast<std::uint8_t>(100 + spotDelta);
    return p;
}

TEST(PictureCompare, MeanAndWorstWindowJudgeWhatAnEyeWouldSee) {
    constexpr int W = 64, H = 48;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> other;
        double mean, worst;
        bool same;
    };
    std::vector<std::uint8_t> shifted = Grey(W, H);
    for (auto& v : shifted) ++v;
    // A spot low and to the right, with differences all round it: a window's sum must leave
    // out what lies above and to the left of it.
    std::vector<std::uint8_t> shiftedSpot = Grey(W, H, 40, 24, 16, 9);
    for (auto& v : shiftedSpot) ++v;
    const Case cases[] = {
        {"identical", Grey(W, H), 0.0, 0.0, true},
        // One level everywhere is the most a mean may reach before it is a visible shift.
        {"one level everywhere", shifted, 1.0, 1.0, false},
        // A 16 x 16 spot of 9 levels off the 16-pixel grid: every grid cell holds a quarter of
        // it, a window at the spot holds all of it.
        {"small bright spot off the grid", Grey(W, H, 8, 8, 16, 9), 9.0 * 256 / (W * H), 9.0,
         false},
        {"spot over a shift", shiftedSpot, 1.0 + 9.0 * 256 / (W * H), 10.0, false},
        {"faint spot", Grey(W, H, 40, 20, 16, 8), 8.0 * 256 / (W * H), 8.0, true},
        {"single pixel", Grey(W, H, 63, 47, 1, 120), 120.0 / (W * H), 120.0 / 256, true},
    };
    const std::vector<std::uint8_t> base = Grey(W, H);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::PictureDifference d = ComparePictures(base, c.other, W, H);
        EXPECT_TRUE(d.sameSize);
        EXPECT_NEAR(d.mean, c.mean, 1e-9);
        EXPECT_NEAR(d.worstBlock, c.worst, 1e-9);
        EXPECT_EQ(LooksTheSame(d), c.same);
    }
    const testing_support::PictureDifference spot =
        ComparePictures(base, Grey(W, H, 8, 8, 16, 9), W, H);
    EXPECT_EQ(spot.worstX, 8);
    EXPECT_EQ(spot.worstY, 8);
    // Pictures of another size, or none, are never the same.
    EXPECT_FALSE(LooksTheSame(ComparePictures(base, Grey(W, H - 1), W, H)));
    EXPECT_FALSE(LooksTheSame(ComparePictures({}, {}, 0, 0)));
}

#if !defined(_WIN32)
// One headless frame of the game binary as 8-bit RGB; empty when the run failed.
std::vector<std::uint8_t> Frame(const std::string& env, const std::string& args,
                                const std::string& script, int& w, int& h) {
    const std::string dir = testing_support::MakeTempDir("picture");
    std::ofstream(dir + "/preferences.txt", std::ios::binary) << "seenTutorial=1\n";
    std::ofstream(dir + "/script.txt", std::ios::binary) << script;
    const std::string png = dir + "/shot.png";
    const std::string command = "SDL_AUDIODRIVER=dummy " + env + " '" + QUADRELLE_BINARY +
                                "' --headless --width 360 --height 640 " + args + " --script '" +
                                dir + "/script.txt' --screenshot '" + png + "' --data-dir '" + dir +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::vector<std::uint8_t> rgb;
    int n = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &n, 3)) {
            rgb.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 3);
            stbi_image_free(pixels);
        }
    }
    std::filesystem::remove_all(dir);
    return rgb;
}

// Play, the menu and the pause card, each drawn with the renderer's savings and drawn in full
// (QUADRELLE_FULL_REDRAW), look the same.
TEST(PictureOfSavings, PlayMenuAndPauseLookAsDrawnInFull) {
    struct Case {
        const char* name;
        const char* args;
        const char* script;
    };
    const Case cases[] = {
        {"play", "--mode survival --bot --seed 7 --seconds 6", ""},
        {"menu", "--seed 7 --seconds 3", ""},
        {"pause", "--mode standard --bot --seed 19 --seconds 5", "3 key P\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0, fw = 0, fh = 0;
        const std::vector<std::uint8_t> saved = Frame("", c.args, c.script, w, h);
        const std::vector<std::uint8_t> full =
            Frame("QUADRELLE_FULL_REDRAW=1", c.args, c.script, fw, fh);
        ASSERT_FALSE(saved.empty());
        ASSERT_EQ(w, fw);
        ASSERT_EQ(h, fh);
        const testing_support::PictureDifference d = ComparePictures(saved, full, w, h);
        EXPECT_TRUE(LooksTheSame(d)) << "mean " << d.mean << ", worst window " << d.worstBlock
                                     << " at " << d.worstX << "," << d.worstY;
    }
}
#endif

}  // namespace
