// The screenshot tool's headless part: it reaches every screen it names and writes a picture of
// each, of the window's size, showing something (not one flat colour), and no two alike (a
// navigation that went astray shows a screen twice, or the menu in a card's place).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestWorld.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

std::string Tool() {
    return std::string(QUADRELLE_SOURCE_DIR) + "/tools/screenshots.sh";
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The share of pixels that differ from the picture's most common colour (0 for a flat picture),
// and the spread of grey levels between the darkest and the lightest pixel.
struct Look {
    double offDominant = 0;
    int greySpread = 0;
};
Look LookAt(const unsigned char* rgb, int pixels) {
    std::map<unsigned, int> counts;
    int darkest = 255;
    int lightest = 0;
    for (int i = 0; i < pixels; ++i) {
        const unsigned char* p = rgb + static_cast<std::ptrdiff_t>(i) * 3;
        ++counts[(unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2]];
        const int grey = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
    }
    int dominant = 0;
    for (const auto& [colour, count] : counts) dominant = std::max(dominant, count);
    return {1.0 - static_cast<double>(dominant) / pixels, lightest - darkest};
}

TEST(ScreenshotsTool, HeadlessSetHasAPictureOfEveryScreen) {
    const std::string dir = testing_support::MakeTempDir("shots");
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(RunCommand("'" + Tool() + "' --quick --list > '" + dir + "/list.txt'"), 0);
    const std::vector<std::string> screens = Lines(testing_support::ReadText(dir + "/list.txt"));
    ASSERT_GE(screens.size(), 10u) << "the tool names too few screens";

    ASSERT_EQ(RunCommand("'" + Tool() + "' --bin '" + QUADRELLE_BINARY +
                         "' --sizes 540x960 --quick --fast --jobs 6 '" + dir + "/out' > '" + dir +
                         "/log.txt' 2>&1"),
              0)
        << testing_support::ReadText(dir + "/log.txt");

    std::map<std::string, std::string> seen;  // picture bytes -> screen
    for (const std::string& screen : screens) {
        SCOPED_TRACE(screen);
        const std::string path = dir + "/out/540x960/" + screen + ".png";
        const std::string bytes = testing_support::ReadText(path);
        ASSERT_FALSE(bytes.empty()) << "no picture at " << path;
        const auto [other, fresh] = seen.emplace(bytes, screen);
        EXPECT_TRUE(fresh) << "the same picture as " << other->second;

        int w = 0, h = 0, n = 0;
        unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(rgb, nullptr) << "not a PNG";
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        const Look look = LookAt(rgb, w * h);
        stbi_image_free(rgb);
        // Every screen has the theme's sky, a card or the tower, and dark ink or white text.
        EXPECT_GT(look.offDominant, 0.2) << "mostly one colour";
        EXPECT_GT(look.greySpread, 100) << "no contrast at all";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
