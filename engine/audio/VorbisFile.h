// Reading Ogg Vorbis files a piece at a time: the stream the device backend plays long clips
// (music) from without decoding them whole, with the same shape as WavStream (16-bit samples,
// interleaved, running round the end without a gap when looping).
#pragma once

#include <cstddef>
#include <string>

#include "engine/audio/WavFile.h"

struct stb_vorbis;

namespace engine {

class VorbisStream {
public:
    VorbisStream() = default;
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Opens the file and reads its headers and its length. info() then tells the format as
    // 16-bit integer PCM (dataOffset 0). False with error set when the file is not Ogg Vorbis
    // of one or two channels, or cannot be read.
    bool Open(const std::string& path, std::string* error);
    void Close();
    bool isOpen() const { return decoder_ != nullptr; }
    const WavInfo& info() const { return info_; }
    // Reads up to `frames` whole frames of 16-bit samples into out. With loop the read carries
    // on from the first frame when it reaches the last; without, it returns fewer at the end and
    // 0 from then on (also on a damaged page).
    std::size_t Read(void* out, std::size_t frames, bool loop);
    void Rewind();

private:
    stb_vorbis* decoder_ = nullptr;
    WavInfo info_;
};

}  // namespace engine
