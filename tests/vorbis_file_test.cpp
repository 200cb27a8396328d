// The Ogg Vorbis stream that compressed music plays from: that it tells the source's format and
// length, gives back the source's samples (within what the codec loses) in order and in the
// right channels, runs round the end of a loop without a gap, and refuses what is not whole
// Ogg Vorbis.
// The files are encoded from small WAV files by oggenc (vorbis-tools); without it the tests skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/audio/VorbisFile.h"
#include "engine/platform/FileUtil.h"

namespace {

namespace fs = std::filesystem;
using engine::VorbisStream;

void Put(std::string& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// 16-bit PCM, interleaved.
std::string Wav(const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::string b = "RIFF";
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    Put(b, 36 + data, 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, static_cast<std::uint32_t>(channels), 2);
    Put(b, static_cast<std::uint32_t>(rate), 4);
    Put(b, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(b, static_cast<std::uint32_t>(channels * 2), 2);
    Put(b, 16, 2);
    b += "data";
    Put(b, data, 4);
    for (std::int16_t s : samples) Put(b, static_cast<std::uint16_t>(s), 2);
    return b;
}

// A tone per channel, different in each (440 Hz left, 660 Hz right, a quarter as loud), so that
// swapped or misaligned channels show.
std::vector<std::int16_t> Tones(int channels, int rate, int frames) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double hz = c == 0 ? 440.0 : 660.0;
            const double amplitude = c == 0 ? 12000.0 : 3000.0;
            s.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate))));
        }
    return s;
}

class VorbisFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("oggenc --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
        dir_ = testing_support::MakeTempDir("vorbis");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // The samples as WAV, encoded to name.ogg; its path.
    std::string Encode(const std::string& name, const std::vector<std::int16_t>& samples,
                       int channels, int rate) {
        const std::string wav = dir_ + "/" + name + ".wav";
        const std::string ogg = dir_ + "/" + name + ".ogg";
        std::ofstream(wav, std::ios::binary) << Wav(samples, channels, rate);
        const std::string command =
            "oggenc --quiet --quality 3 --serial 1 --output " + ogg + " " + wav;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ogg;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
};

TEST_F(VorbisFileTest, TellsTheFormatAndGivesBackTheSamplesInTheirChannels) {
    struct Case {
        int channels;
        int rate;
        int frames;
    };
    for (const Case& c : {Case{1, 44100, 44100 * 2 + 17}, Case{2, 22050, 22050 * 3 + 5}}) {
        SCOPED_TRACE(c.channels);
        const std::vector<std::int16_t> source = Tones(c.channels, c.rate, c.frames);
        const std::string ogg = Encode("tones", source, c.channels, c.rate);

        VorbisStream stream;
        std::string error;
        ASSERT_TRUE(stream.Open(ogg, &error)) << error;
        const engine::WavInfo& info = stream.info();
        EXPECT_EQ(info.format, 1);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_EQ(info.frames(), static_cast<std::uint64_t>(c.frames));

        // In odd pieces to the end, then nothing more.
        std::vector<std::int16_t> decoded(source.size() + 64);
        std::size_t got = 0;
        for (std::size_t n; (n = stream.Read(&decoded[got * c.channels], 333, false)) > 0;) {
            got += n;
            ASSERT_LE(got, static_cast<std::size_t>(c.frames));
        }
        EXPECT_EQ(got, static_cast<std::size_t>(c.frames));
        EXPECT_EQ(stream.Read(decoded.data(), 333, false), 0u);

        // Each channel close to its own tone: the error a small part of the signal.
        for (int ch = 0; ch < c.channels; ++ch) {
            double signal = 0, noise = 0;
            for (std::size_t i = static_cast<std::size_t>(ch); i < source.size();
                 i += static_cast<std::size_t>(c.channels)) {
                signal += double(source[i]) * source[i];
                noise += (double(decoded[i]) - source[i]) * (double(decoded[i]) - source[i]);
            }
            EXPECT_LT(noise, signal * 0.01) << "channel " << ch;
        }
    }
}

TEST_F(VorbisFileTest, LoopingRunsRoundTheEndWithoutAGap) {
    const int frames = 22050 + 123;
    const std::string ogg = Encode("loop", Tones(2, 22050, frames), 2, 22050);
    VorbisStream stream;
    std::string error;
    ASSERT_TRUE(stream.Open(ogg, &error)) << error;

    std::vector<std::int16_t> once(static_cast<std::size_t>(frames) * 2);
    ASSERT_EQ(stream.Read(once.data(), static_cast<std::size_t>(frames), false),
              static_cast<std::size_t>(frames));
    stream.Rewind();

    // Two and a half times round, in pieces that straddle the joins: every request is filled,
    // and every frame is the one at its place in the first pass.
    std::vector<std::int16_t> piece(1000 * 2);
    std::size_t position = 0;
    for (int i = 0; i < 57; ++i) {
        ASSERT_EQ(stream.Read(piece.data(), 1000, true), 1000u) << "piece " << i;
        for (std::size_t f = 0; f < 1000; ++f, ++position) {
            const std::size_t at = position % static_cast<std::size_t>(frames);
            ASSERT_EQ(piece[f * 2], once[at * 2]) << "frame " << position;
            ASSERT_EQ(piece[f * 2 + 1], once[at * 2 + 1]) << "frame " << position;
        }
    }
}

TEST_F(VorbisFileTest, RefusesWhatIsNotWholeVorbis) {
    const std::string whole = Encode("whole", Tones(1, 22050, 22050 * 8), 1, 22050);
    const auto bytes = engine::ReadFileBytes(whole);
    ASSERT_TRUE(bytes);
    // Cut in half: the headers are there, the last page (which tells the length) is not.
    const std::string half(bytes->begin(), bytes->begin() + static_cast<long>(bytes->size() / 2));
    struct Case {
        std::string name;
        std::string path;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"missing", dir_ + "/none.ogg", "cannot open the file"},
        {"empty", Write("empty.ogg", ""), "not an Ogg Vorbis file"},
        {"text", Write("text.ogg", "OggS but nothing more"), "not an Ogg Vorbis file"},
        {"a WAV", Write("wav.ogg", Wav(Tones(1, 8000, 800), 1, 8000)), "not an Ogg Vorbis file"},
        {"cut in half", Write("half.ogg", half), "no final page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorbisStream stream;
        std::string error;
        EXPECT_FALSE(stream.Open(c.path, &error));
        EXPECT_FALSE(stream.isOpen());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        std::int16_t sample = 0;
        EXPECT_EQ(stream.Read(&sample, 1, true), 0u);
    }
}

}  // namespace
