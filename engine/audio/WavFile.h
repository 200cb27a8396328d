// Reading WAV files without decoding them whole: the header walk that finds the sample format
// and the PCM data, and a stream that reads the data in pieces, from the file, and can run round
// its end without a gap (looping music). Plain files only; nothing here touches a sound device.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

struct WavInfo {
    // 1 integer PCM, 3 IEEE float.
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    // Where the samples start in the file and how many bytes of whole frames there are (a data
    // chunk that claims more than the file holds is cut to what is there).
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;

    int frameBytes() const { return channels * (bitsPerSample / 8); }
    std::uint64_t frames() const { return frameBytes() > 0 ? dataBytes / frameBytes() : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

// Reads the RIFF header of a WAV file: its "fmt " and "data" chunks, skipping any others.
// Accepts 8-, 16- and 32-bit integer PCM and 32-bit float, one or two channels. False with
// error set otherwise.
bool ReadWavInfo(const std::string& path, WavInfo* info, std::string* error);

class WavStream {
public:
    WavStream() = default;
    ~WavStream();
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    bool Open(const std::string& path, std::string* error);
    void Close();
    bool isOpen() const { return file_ != nullptr; }
    const WavInfo& info() const { return info_; }

    // Reads up to `frames` whole frames, in the file's own sample format, into out. With loop
    // the read carries on from the first frame when it reaches the last, so it fills the whole
    // request; without, it returns fewer at the end and 0 from then on (also on a read error).
    std::size_t Read(void* out, std::size_t frames, bool loop);
    // Back to the first frame.
    void Rewind();

private:
    std::FILE* file_ = nullptr;
    WavInfo info_;
    std::uint64_t position_ = 0;  // frames from the start of the data
};

}  // namespace engine
