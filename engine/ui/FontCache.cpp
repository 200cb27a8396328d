// The atlas file format, shared by the bake shipped beside a font and the cache in the data
// folder: a header (magic, its own size, the baker's key, the font file's hash and size, the
// payload's hash, counts, atlas size, metrics), then the glyphs, the Latin-1 index, the kerning
// table and the atlas. Reading checks every part before any of it is used.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontInternal.h"

namespace engine {

namespace {

using font_internal::BakedCodepoints;
using font_internal::Fnv1a;

// Everything the bake depends on besides the font file; a change makes old caches stale.
std::uint64_t BakeKey() {
    // Raise this when a change to the baking code, or to the file layout at an unchanged header
    // size, alters the result; the constants and code points below are hashed by themselves.
    constexpr std::uint32_t kBakerVersion = 2;
    std::uint64_t key = Fnv1a(&kBakerVersion, sizeof kBakerVersion);
    const float floats[] = {Font::kBakePixels, Font::kDistanceScale};
    const int ints[] = {Font::kSdfPadding, Font::kOnEdge};
    // Each call continues from the hash before it, so the order of these steps is part of the key.
    key = Fnv1a(floats, sizeof floats, key);
    key = Fnv1a(ints, sizeof ints, key);
    const std::vector<std::uint32_t> cps = BakedCodepoints();
    return Fnv1a(cps.data(), cps.size() * sizeof(std::uint32_t), key);
}

// Written and read as raw memory, so the layout is the file format, in the machine's own byte
// order. The fields pack into 72 bytes without gaps; keep the 64-bit ones on 8-byte offsets when
// adding more.
struct CacheHeader {
    char magic[4];
    std::uint32_t headerSize;
    std::uint64_t bakeKey;
    std::uint64_t sourceHash;
    std::uint64_t sourceSize;
    // FNV-1a of everything after the header.
    std::uint64_t payloadHash;
    std::uint32_t glyphCount;
    std::uint32_t kerningCount;
    std::int32_t atlasWidth;
    std::int32_t atlasHeight;
    std::int32_t fallback;
    float ascent, descent, lineHeight;
};
constexpr char kCacheMagic[4] = {'Q', 'S', 'D', 'F'};
// Glyphs go to and from the file by plain memory copy, which is only valid for such a type.
static_assert(std::is_trivially_copyable_v<Font::Glyph>);

}  // namespace

// Only the file's stem goes into the name, so fonts of the same name in different folders share
// one cache file; the source hash tells them apart.
std::string Font::CachePath(const std::string& path) {
    return DataPath::persistentDataPath() + "/font-" + std::filesystem::path(path).stem().string() +
           ".cache";
}

std::string Font::ShippedBakePath(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".atlas").string();
}

// Members change only after the last check, so a refused file leaves the font as it was. A file
// that does not exist is no fault and returns false without a log line.
bool Font::ReadCache(const std::string& file, std::uint64_t sourceHash, std::uint64_t sourceSize) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    const auto bytes = ReadFileBytes(file);
    const auto refuse = [&](const char* why) {
        QLOG_WARN("font cache %s %s; not used", file.c_str(), why);
        return false;
    };
    CacheHeader h{};
    // The size comes first: the copy below reads a whole header.
    if (!bytes || bytes->size() < sizeof h) return refuse("is unreadable or short");
    std::memcpy(&h, bytes->data(), sizeof h);
    if (std::memcmp(h.magic, kCacheMagic, 4) != 0 || h.headerSize != sizeof h ||
        h.bakeKey != BakeKey())
        return refuse("was made by another baker");
    if (h.sourceHash != sourceHash || h.sourceSize != sourceSize)
        return refuse("was made from another font file");
    const std::size_t payload = bytes->size() - sizeof h;
    const std::uint8_t* p = bytes->data() + sizeof h;
    // This hash covers only what follows the header, so the header's counts and sizes still need
    // the checks below.
    if (Fnv1a(p, payload) != h.payloadHash) return refuse("is damaged");
    // Zero stands for bad dimensions and is refused below; the 4096 limit keeps the product to 16
    // MiB.
    const std::size_t atlasBytes =
        h.atlasWidth > 0 && h.atlasHeight > 0 && h.atlasWidth <= 4096 && h.atlasHeight <= 4096
            ? static_cast<std::size_t>(h.atlasWidth) * static_cast<std::size_t>(h.atlasHeight)
            : 0;
    // The parts must add up to the payload exactly. For 200 glyphs, 9025 kerning values and a 1024
    // x 512 atlas: 6400 + 1024 + 36100 + 524288 = 567812 bytes.
    const std::size_t want =
        h.glyphCount * sizeof(Glyph) + sizeof latin_ + h.kerningCount * sizeof(float) + atlasBytes;
    if (h.glyphCount == 0 || h.glyphCount > 65536 || h.kerningCount > 65536 || atlasBytes == 0 ||
        payload != want || h.fallback < 0 || static_cast<std::uint32_t>(h.fallback) >= h.glyphCount)
        return refuse("has a bad layout");
    // Copied into locals first, because the glyphs and indexes can still be refused.
    std::vector<Glyph> glyphs(h.glyphCount);
    std::memcpy(glyphs.data(), p, h.glyphCount * sizeof(Glyph));
    p += h.glyphCount * sizeof(Glyph);
    int latin[256];
    std::memcpy(latin, p, sizeof latin);
    p += sizeof latin;
    for (const Glyph& g : glyphs)
        if (g.atlasX < 0 || g.atlasY < 0 || g.width < 0 || g.height < 0 ||
            g.atlasX + g.width > h.atlasWidth || g.atlasY + g.height > h.atlasHeight)
            return refuse("has a glyph outside its atlas");
    // -1 marks a character without a glyph; anything else is used as an index into the glyphs.
    for (int index : latin)
        if (index < -1 || index >= static_cast<int>(h.glyphCount))
            return refuse("has a bad glyph index");
    glyphs_ = std::move(glyphs);
    std::copy(std::begin(latin), std::end(latin), std::begin(latin_));
    asciiKerning_.resize(h.kerningCount);
    std::memcpy(asciiKerning_.data(), p, h.kerningCount * sizeof(float));
    p += h.kerningCount * sizeof(float);
    // p has passed the glyphs, index and kerning, so the atlas is all that remains.
    atlas_.assign(p, p + atlasBytes);
    atlasWidth_ = h.atlasWidth;
    atlasHeight_ = h.atlasHeight;
    fallback_ = h.fallback;
    ascent_ = h.ascent;
    descent_ = h.descent;
    lineHeight_ = h.lineHeight;
    return true;
}

// Call it while atlas_ still holds the pixels: the header records the atlas size, and a payload
// without them would be refused on reading. The parts must be appended in the order ReadCache
// takes them.
bool Font::WriteCache(const std::string& file, std::uint64_t sourceHash,
                      std::uint64_t sourceSize) const {
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, 4);
    h.headerSize = sizeof h;
    h.bakeKey = BakeKey();
    h.sourceHash = sourceHash;
    h.sourceSize = sourceSize;
    h.glyphCount = static_cast<std::uint32_t>(glyphs_.size());
    h.kerningCount = static_cast<std::uint32_t>(asciiKerning_.size());
    h.atlasWidth = atlasWidth_;
    h.atlasHeight = atlasHeight_;
    h.fallback = fallback_;
    h.ascent = ascent_;
    h.descent = descent_;
    h.lineHeight = lineHeight_;
    // Leaves room for the header, which is copied in last because it carries the hash of the
    // payload.
    std::vector<std::uint8_t> out(sizeof h);
    const auto append = [&out](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    append(glyphs_.data(), glyphs_.size() * sizeof(Glyph));
    append(latin_, sizeof latin_);
    append(asciiKerning_.data(), asciiKerning_.size() * sizeof(float));
    append(atlas_.data(), atlas_.size());
    h.payloadHash = Fnv1a(out.data() + sizeof h, out.size() - sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    std::string error;
    // A failed write costs only a warning here; the font in memory is unaffected.
    if (WriteFileAtomic(file, out.data(), out.size(), &error)) return true;
    QLOG_WARN("font cache %s not written (%s); the font is baked again next start", file.c_str(),
              error.c_str());
    return false;
}

}  // namespace engine
