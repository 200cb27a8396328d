/*
 * Decodes Ogg Vorbis files through stb_vorbis into interleaved 16-bit samples, as many frames at a
 * time as the caller asks for. Open checks the stream and describes it in info_; Read then moves
 * the decoder forward and Rewind takes it back to the start. The stream owns decoder_, which is
 * null unless a file is open, and Read and Rewind do nothing then.
 */
#include "engine/audio/VorbisFile.h"

#include <stdio.h>

#include "engine/audio/StbVorbisNames.h"
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

VorbisStream::~VorbisStream() {
    Close();
}

bool VorbisStream::Open(const std::string& path, std::string* error) {
    Close();
    int code = 0;
    decoder_ = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
    if (!decoder_) {
        if (code == VORBIS_file_open_failure) return Fail(error, "cannot open the file");
        return Fail(error, "not an Ogg Vorbis file (decoder error " + std::to_string(code) + ")");
    }
    const stb_vorbis_info about = stb_vorbis_get_info(decoder_);
    const unsigned int frames = stb_vorbis_stream_length_in_samples(decoder_);
    std::string problem;
    if (about.channels < 1 || about.channels > 2)
        problem = std::to_string(about.channels) + " channels (one or two are played)";
    else if (about.sample_rate == 0)
        problem = "no sample rate";
    else if (frames == 0)
        problem = "no final page to tell its length";
    if (!problem.empty()) {
        // The decoder did open, so it must be freed here; a rejected file leaves the stream closed
        // and info_ reset.
        Close();
        return Fail(error, problem);
    }
    info_ = WavInfo{};
    info_.format = 1;
    info_.channels = about.channels;
    info_.rate = static_cast<int>(about.sample_rate);
    info_.bitsPerSample = 16;
    // Widened before multiplying, since a 32-bit product could wrap on a long file.
    info_.dataBytes =
        static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(info_.frameBytes());
    return true;
}

void VorbisStream::Close() {
    if (decoder_) stb_vorbis_close(decoder_);
    decoder_ = nullptr;
    info_ = WavInfo{};
}

void VorbisStream::Rewind() {
    if (decoder_) stb_vorbis_seek_start(decoder_);
}

std::size_t VorbisStream::Read(void* out, std::size_t frames, bool loop) {
    if (!decoder_) return 0;
    const int channels = info_.channels;
    auto* dst = static_cast<short*>(out);
    std::size_t done = 0;
    // One rewind without a sample after it means the file holds none that decode: stop rather
    // than spin.
    bool rewoundEmpty = false;
    while (done < frames) {
        const std::size_t want = frames - done;
        // The length passed counts shorts over all channels, but the result counts frames. In
        // stereo, with 600 of 1000 frames done, this writes from dst + 1200, has room for 800
        // shorts and returns at most 400.
        const int got = stb_vorbis_get_samples_short_interleaved(
            decoder_, channels, dst + done * static_cast<std::size_t>(channels),
            static_cast<int>(want * static_cast<std::size_t>(channels)));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            // Samples arrived, so the next end may rewind again; a short looping file can repeat
            // several times in one call.
            rewoundEmpty = false;
            continue;
        }
        if (!loop || rewoundEmpty || !stb_vorbis_seek_start(decoder_)) break;
        rewoundEmpty = true;
    }
    return done;
}

}  // namespace engine
