// The preferences file as a player or another instance may leave it: lines that are not
// "key=integer" cost only themselves, and a save writes over the file only the keys this
// process changed.
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/Log.h"

namespace {

using engine::Preferences;

class PreferencesFile : public testing_support::WorldTest {};

std::string FileText() {
    std::stringstream text;
    text << std::ifstream(Preferences::FilePath(), std::ios::binary).rdbuf();
    return text.str();
}

void WriteFileText(const std::string& text) {
    std::ofstream(Preferences::FilePath(), std::ios::binary) << text;
}

// One line at a time: what it gives, or nothing when it is skipped as bad.
TEST(PreferencesParse, EachLineIsReadOrSkippedOnItsOwn) {
    struct Case {
        const char* line;
        std::optional<std::pair<std::string, int>> read;
    };
    const Case cases[] = {
        {"quality=2", std::pair{"quality", 2}},
        {"quality=2 ", std::pair{"quality", 2}},  // an editor's trailing space
        {"quality=2\t\t", std::pair{"quality", 2}},
        {" quality = 2", std::pair{"quality", 2}},
        {"quality=2\r", std::pair{"quality", 2}},
        {"windowX=-20", std::pair{"windowX", -20}},
        {"big=2147483647", std::pair{"big", 2147483647}},
        {"small=-2147483648", std::pair{"small", -2147483648}},
        {"achievement first=1", std::pair{"achievement first", 1}},
        {"quality=", std::nullopt},  // no value
        {"quality=  ", std::nullopt},
        {"quality", std::nullopt},
        {"=2", std::nullopt},
        {" =2", std::nullopt},
        {"quality=two", std::nullopt},
        {"quality=2 3", std::nullopt},
        {"quality=2.5", std::nullopt},
        {"quality=0x10", std::nullopt},
        {"big=2147483648", std::nullopt},
        {"small=-2147483649", std::nullopt},
        {"huge=99999999999999999999", std::nullopt},
        {"\x01\x02\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Between two good lines, which must survive whatever the middle one is.
        const std::string text = std::string("music=0\n") + c.line + "\nsound=1\n";
        std::vector<int> bad;
        const auto values = Preferences::Parse(text, &bad);
        std::map<std::string, int> expected{{"music", 0}, {"sound", 1}};
        if (c.read) expected.insert(*c.read);
        EXPECT_EQ(values, expected);
        EXPECT_EQ(bad, c.read ? std::vector<int>{} : std::vector<int>{2});
    }
    // Blank lines, spaces only included, are neither read nor bad; the last of a key given twice
    // wins.
    std::vector<int> bad;
    EXPECT_EQ(Preferences::Parse("\n   \n\t\nmusic=1\nmusic=0", &bad),
              (std::map<std::string, int>{{"music", 0}}));
    EXPECT_TRUE(bad.empty());
}

// A damaged file costs only its bad lines: one log line names them all, every good value is
// used, and the next save writes the good lines back without the bad ones.
TEST_F(PreferencesFile, PreferencesWithBadLinesKeepTheGoodOnes) {
    std::string text = "renderQuality=2 \nwindowWidth=540\nwindowHeight=\nmusic=0\nsound\n";
    for (int i = 0; i < 10; ++i) text += "junk" + std::to_string(i) + "=?\n";
    WriteFileText(text);
    std::vector<std::string> lines;
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(Preferences::GetInt("renderQuality"), 2);
    engine::SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("lines 3, 5, 6, 7, 8, 9, 10, 11 and 4 more skipped"), std::string::npos)
        << lines[0];
    EXPECT_EQ(Preferences::GetInt("windowWidth"), 540);
    EXPECT_EQ(Preferences::GetInt("music", 1), 0);
    EXPECT_FALSE(Preferences::HasKey("windowHeight"));

    Preferences::SetInt("sound", 1);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(FileText(), "music=0\nrenderQuality=2\nsound=1\nwindowWidth=540\n");
}

// Two instances on one folder: a save re-reads the file and writes over it only the keys this
// process set or deleted since it loaded or last saved. Whatever the other saved meanwhile stays,
// key by key, and this run reads it from then on.
TEST_F(PreferencesFile, PreferencesSavesMergeKeyByKeyWithAnotherInstance) {
    WriteFileText("music=1\nsound=1\nseenTutorial=0\nwindowWidth=540\n");
    EXPECT_EQ(Preferences::GetInt("music"), 1);  // this instance starts

    // The other instance turns the sound off, confirms an achievement and forgets the width.
    WriteFileText("music=1\nsound=0\nseenTutorial=0\nachievement_x=1\n");

    // This one turns the music off and deletes the tutorial count.
    Preferences::SetInt("music", 0);
    Preferences::DeleteKey("seenTutorial");
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(FileText(), "achievement_x=1\nmusic=0\nsound=0\n");
    EXPECT_EQ(Preferences::GetInt("sound", 7), 0);
    EXPECT_EQ(Preferences::GetInt("achievement_x"), 1);

    // A key this process changed before its last save is the other's again if the other sets it
    // later: each save carries only what changed since the one before.
    WriteFileText("achievement_x=1\nmusic=1\nsound=0\n");
    Preferences::SetInt("hasRated", 1);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(FileText(), "achievement_x=1\nhasRated=1\nmusic=1\nsound=0\n");

    // With no file left to merge with, this run's own values are written whole.
    std::filesystem::remove(Preferences::FilePath());
    Preferences::SetInt("sound", 1);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(FileText(), "achievement_x=1\nhasRated=1\nmusic=1\nsound=1\n");
}

}  // namespace
