/*
 * Walks the chunks of a RIFF file to find the sample format and the extent of the samples, then
 * serves those samples in pieces from the open file. The one-off header query and the stream share
 * one parser, so they accept the same files. The stream keeps a file handle, the parsed header and
 * a frame position. A read relies on the file offset matching that position, and rewinding resets
 * the two together.
 */
#include "engine/audio/WavFile.h"

#include <cstring>

namespace engine {

namespace {

// Built from bytes so that the host's byte order and alignment do not matter: 44 AC 00 00 gives
// 0x44 + 0xAC * 256 = 44100.
std::uint32_t LE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t LE16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Fills a local copy and assigns *info only once the data chunk is accepted, so a failure leaves
// the caller's struct as it was. The caller keeps ownership of the file.
bool Parse(std::FILE* file, WavInfo* info, std::string* error) {
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV file");
    if (std::fseek(file, 0, SEEK_END) != 0) return Fail(error, "cannot seek in the file");
    const long end = std::ftell(file);
    if (end < 0) return Fail(error, "cannot seek in the file");
    const auto fileSize = static_cast<std::uint64_t>(end);

    WavInfo found;
    bool haveFormat = false;
    // The first chunk follows the 12-byte RIFF header. The offset is 64 bits wide, so adding a
    // 32-bit chunk size cannot wrap it.
    std::uint64_t at = 12;
    // Chunks: a four-letter id, a 32-bit size, the body, padded to an even size.
    while (at + 8 <= fileSize) {
        unsigned char head[8];
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(head, 1, 8, file) != 8)
            break;
        const std::uint64_t size = LE32(head + 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            // Bytes of the chunk left unread here need no skipping, because the loop seeks to the
            // next chunk from its own offset.
            if (size < 16 || std::fread(fmt, 1, 16, file) != 16)
                return Fail(error, "damaged format chunk");
            found.format = LE16(fmt);
            found.channels = LE16(fmt + 2);
            found.rate = static_cast<int>(LE32(fmt + 4));
            found.bitsPerSample = LE16(fmt + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of its GUID.
            if (found.format == 0xFFFE && size >= 26) {
                // The extension puts 8 bytes between the 16 basic ones and the GUID, so the real
                // format sits at offset 24 and the chunk needs at least 26 bytes.
                unsigned char ext[10];
                if (std::fread(ext, 1, 10, file) != 10) return Fail(error, "damaged format chunk");
                found.format = LE16(ext + 8);
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "samples before the format chunk");
            const bool pcm =
                found.format == 1 && (found.bitsPerSample == 8 || found.bitsPerSample == 16 ||
                                      found.bitsPerSample == 32);
            const bool flt = found.format == 3 && found.bitsPerSample == 32;
            // Also ensures a frame of at least one byte, which the remainder taken below divides
            // by.
            if (!(pcm || flt) || found.channels < 1 || found.channels > 2 || found.rate <= 0)
                return Fail(error, "unsupported sample format");
            found.dataOffset = body;
            // Cannot go below zero: the loop condition has checked that the chunk header fits in
            // the file.
            const std::uint64_t available = fileSize - body;
            const std::uint64_t bytes = size < available ? size : available;
            // Drops a partial last frame: with 4-byte frames (16-bit stereo), 1003 bytes become
            // 1000.
            found.dataBytes = bytes - bytes % static_cast<std::uint64_t>(found.frameBytes());
            if (found.dataBytes == 0) return Fail(error, "no samples");
            *info = found;
            return true;
        }
        // An odd body is followed by a pad byte: a chunk at 36 with size 5 puts the next at 36 + 8
        // + 5 + 1 = 50.
        at = body + size + (size & 1u);
    }
    return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace

bool ReadWavInfo(const std::string& path, WavInfo* info, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Fail(error, "cannot open the file");
    const bool ok = Parse(file, info, error);
    std::fclose(file);
    return ok;
}

WavStream::~WavStream() {
    Close();
}

bool WavStream::Open(const std::string& path, std::string* error) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return Fail(error, "cannot open the file");
    if (!Parse(file_, &info_, error)) {
        Close();
        return false;
    }
    Rewind();
    return true;
}

void WavStream::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    position_ = 0;
}

void WavStream::Rewind() {
    position_ = 0;
    if (file_) std::fseek(file_, static_cast<long>(info_.dataOffset), SEEK_SET);
}

std::size_t WavStream::Read(void* out, std::size_t frames, bool loop) {
    if (!file_) return 0;
    const auto frameBytes = static_cast<std::size_t>(info_.frameBytes());
    const std::uint64_t total = info_.frames();
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < frames) {
        // With 10 frames in all, position 8 and 5 wanted, a looping read takes 2, rewinds and
        // takes 3 more. Parsing refuses files without a whole frame, so there is something to read
        // after a rewind.
        if (position_ >= total) {
            if (!loop) break;
            Rewind();
        }
        const std::uint64_t left = total - position_;
        const std::size_t want = static_cast<std::size_t>(
            left < frames - done ? left : static_cast<std::uint64_t>(frames - done));
        const std::size_t got = std::fread(dst + done * frameBytes, frameBytes, want, file_);
        done += got;
        position_ += got;
        // A file cut short under us: stop rather than spin.
        if (got < want) {
            // Counts the data as finished, so a later looping pass starts from the first frame and
            // a non-looping read returns 0.
            position_ = total;
            if (!loop || got == 0) break;
        }
    }
    return done;
}

}  // namespace engine
