// The WAV header walk and the piecewise stream that music plays from: which headers are taken
// and refused, and that reading in odd pieces, round the end of a loop, gives back exactly the
// samples in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/audio/WavFile.h"

namespace {

namespace fs = std::filesystem;

// Lowest byte first, as RIFF stores its numbers, whatever the host's byte order: 1000 becomes E8
// 03 00 00.
void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
// The size field holds the length of the body without its padding: "abc" is stored with size 3 but
// takes 12 bytes, 4 of id, 4 of size, 3 of body and 1 of padding. The id must have at least four
// characters, hence the space in "fmt ".
std::string Chunk(const char* id, const std::string& body) {
    std::string b(id, 4);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b += body;
    if (body.size() % 2) b.push_back('\0');
    return b;
}
// The byte rate and frame size are derived, so they agree with the other fields: 2 channels at
// 22050 Hz and 16 bits give 88200 bytes a second and 4 bytes a frame.
std::string Fmt(int format, int channels, int rate, int bits) {
    std::string f;
    Put16(f, static_cast<std::uint16_t>(format));
    Put16(f, static_cast<std::uint16_t>(channels));
    Put32(f, static_cast<std::uint32_t>(rate));
    Put32(f, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(f, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(f, static_cast<std::uint16_t>(bits));
    return Chunk("fmt ", f);
}
std::string Samples(const std::vector<std::int16_t>& v) {
    std::string d;
    for (std::int16_t s : v) Put16(d, static_cast<std::uint16_t>(s));
    return d;
}
// The size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    return b + "WAVE" + chunks;
}

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::MakeTempDir("wav"); }
    void TearDown() override { fs::remove_all(dir_); }
    // The temporary stream is closed at the end of its statement, so the bytes are written out
    // before a reader opens the path. An existing file of that name is replaced.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string dir_;
};

TEST_F(WavFileTest, HeadersTakenAndRefused) {
    // Twelve bytes, from which the expected counts follow: 6 frames in 16-bit mono, 3 in 16-bit
    // stereo, 3 in 32-bit float mono.
    const std::string pcm = Samples({1, 2, 3, 4, 5, 6});
    // A data chunk that claims more than is there.
    std::string longData = "data";
    // Put together by hand because Chunk would store the true size, 12.
    Put32(longData, 1000);
    longData += pcm;
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int channels;
        std::uint64_t frames;
    };
    // For refused files the channels and frames are not compared, so they stand as 0. In the
    // half-frame case 14 bytes at 4 a frame leave 2 over, which must not count as a frame.
    const std::vector<Case> cases = {
        {"plain mono", Riff(Fmt(1, 1, 44100, 16) + Chunk("data", pcm)), true, 1, 6},
        {"stereo", Riff(Fmt(1, 2, 22050, 16) + Chunk("data", pcm)), true, 2, 3},
        // An odd-sized chunk before the data is padded to an even size.
        {"odd chunk first", Riff(Chunk("LIST", "abc") + Fmt(1, 1, 44100, 16) + Chunk("data", pcm)),
         true, 1, 6},
        {"float", Riff(Fmt(3, 1, 44100, 32) + Chunk("data", pcm)), true, 1, 3},
        {"cut short", Riff(Fmt(1, 1, 44100, 16)) + longData, true, 1, 6},
        {"half a frame at the end", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", pcm + "xy")), true, 2,
         3},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 1, 44100, 16)).substr(4), false, 0, 0},
        {"data before format", Riff(Chunk("data", pcm) + Fmt(1, 1, 44100, 16)), false, 0, 0},
        {"no data", Riff(Fmt(1, 1, 44100, 16)), false, 0, 0},
        {"24-bit", Riff(Fmt(1, 1, 44100, 24) + Chunk("data", pcm)), false, 0, 0},
        {"five channels", Riff(Fmt(1, 5, 44100, 16) + Chunk("data", pcm)), false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WavInfo info;
        std::string error;
        const bool ok = engine::ReadWavInfo(Write("case.wav", c.bytes), &info, &error);
        EXPECT_EQ(ok, c.ok) << error;
        // Goes by the actual result, not the expected one, so info is not checked after a failed
        // read.
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames(), c.frames);
    }
    engine::WavInfo info;
    std::string error;
    EXPECT_FALSE(engine::ReadWavInfo(dir_ + "/missing.wav", &info, &error));
}

TEST_F(WavFileTest, StreamReadsInPiecesAndRunsRoundTheLoop) {
    std::vector<std::int16_t> samples;
    // The values 100 to 122 are all different, so a skipped or repeated sample shows.
    for (int i = 0; i < 23; ++i) samples.push_back(static_cast<std::int16_t>(100 + i));
    const std::string path =
        Write("loop.wav", Riff(Chunk("junk", "12345") + Fmt(1, 1, 8000, 16) +
                               Chunk("data", Samples(samples)) + Chunk("LIST", "tail")));
    engine::WavStream stream;
    std::string error;
    ASSERT_TRUE(stream.Open(path, &error)) << error;

    // Looping: any piece size gives the samples over and over, with nothing of the trailing chunk.
    for (std::size_t piece : {1u, 7u, 23u, 50u}) {
        SCOPED_TRACE(piece);
        // The piece before may have stopped mid-loop: ten reads of 7 make 70 samples, one past
        // three rounds of 23.
        stream.Rewind();
        std::vector<std::int16_t> got;
        std::vector<std::int16_t> buffer(piece);
        while (got.size() < 3 * samples.size()) {
            // A looping read must fill the whole request, even 50 samples, which pass the end
            // twice in one call.
            ASSERT_EQ(stream.Read(buffer.data(), piece, true), piece);
            got.insert(got.end(), buffer.begin(), buffer.end());
        }
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], samples[i % samples.size()]);
    }

    // Once through: the last piece is short, then nothing.
    stream.Rewind();
    std::vector<std::int16_t> buffer(10);
    EXPECT_EQ(stream.Read(buffer.data(), 10, false), 10u);
    EXPECT_EQ(stream.Read(buffer.data(), 10, false), 10u);
    // 23 samples less two reads of 10 leave 3, so buffer[2] is the last sample, 122.
    EXPECT_EQ(stream.Read(buffer.data(), 10, false), 3u);
    EXPECT_EQ(buffer[2], 122);
    EXPECT_EQ(stream.Read(buffer.data(), 10, false), 0u);

    // Opening a bad file on a stream already in use must leave it closed, not still playing the
    // earlier file; even a looping read then gives 0.
    EXPECT_FALSE(stream.Open(Write("bad.wav", "nothing"), &error));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.Read(buffer.data(), 10, true), 0u);
}

}  // namespace
