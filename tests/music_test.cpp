// The music the build renders: the same bytes on every run of the generator, at least two minutes
// per track, and a loop that joins without a jump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/audio/WavFile.h"
#include "engine/platform/FileUtil.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::int16_t> Samples(const std::string& path) {
    engine::WavStream stream;
    std::string error;
    EXPECT_TRUE(stream.Open(path, &error)) << error;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(stream.info().frames()));
    EXPECT_EQ(stream.Read(samples.data(), samples.size(), false), samples.size());
    return samples;
}

TEST(MusicTest, TracksAreLongDeterministicAndLoopWithoutAJump) {
    const std::string dir = testing_support::MakeTempDir("music");
    const std::string command = std::string(QUADRELLE_MAKE_MUSIC) + " " + dir + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"Gameplay", "Intro"}) {
        SCOPED_TRACE(name);
        const std::string fresh = dir + "/" + name + ".wav";
        const std::string built = std::string(QUADRELLE_MUSIC_DIR) + "/" + name + ".wav";
        EXPECT_EQ(engine::ReadFileBytes(fresh), engine::ReadFileBytes(built));

        engine::WavInfo info;
        std::string error;
        ASSERT_TRUE(engine::ReadWavInfo(fresh, &info, &error)) << error;
        EXPECT_GE(info.seconds(), 120.0);
        EXPECT_EQ(info.channels, 1);

        // The step from the last sample back to the first is no larger than the steps inside.
        const std::vector<std::int16_t> s = Samples(fresh);
        ASSERT_GT(s.size(), 2u);
        int largestStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep / 4);
    }
    fs::remove_all(dir);
}

}  // namespace
