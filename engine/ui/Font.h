// The UI's fonts: Quicksand Regular and Bold, baked into signed-distance atlases (one 8-bit
// channel) so that one atlas draws crisp text at every size, with outlines. Baking takes a good
// share of start-up, so the build bakes each font beside its file ("<name>.atlas" in the asset
// folder, by quadrelle_bake_fonts), and without one the first bake is kept in the persistent
// data folder ("font-<name>.cache") and read back on later starts. Both are the same format; one
// made from another font file or by another baker, or damaged, is ignored (one log line), and
// the font is read from the other or baked (and the data folder's written) anew. A font file is
// checked (TrueType.h) before anything else is done with it: one that fails is not read, nor
// matched with a bake or a cache, and the other shipped font stands in for it. Glyph
// metrics and kerning are kept in bake pixels; the measuring helpers scale them to a font size in
// reference pixels. Text is UTF-8; code points without a glyph draw as '?'.
//
// Font.cpp chooses the files, loads and measures; FontBake.cpp bakes (with DistanceField.h);
// FontCache.cpp reads and writes the atlas file format of the bakes and caches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Utf8.h"

namespace engine {

class Font {
public:
    // Em size the glyphs are baked at, and the distance range around each edge in bake pixels.
    static constexpr float kBakePixels = 64.0f;
    static constexpr int kSdfPadding = 8;
    // Atlas value on the glyph's edge, and atlas units per bake pixel of distance.
    static constexpr int kOnEdge = 128;
    static constexpr float kDistanceScale = 16.0f;

    struct Glyph {
        std::uint32_t codepoint = 0;
        // Atlas rectangle in texels.
        int atlasX = 0, atlasY = 0, width = 0, height = 0;
        // Offset of the atlas rectangle from the pen on the baseline, y down, bake pixels.
        float offsetX = 0.0f, offsetY = 0.0f;
        float advance = 0.0f;
    };

    // The shipped font files the UI draws with: each style's own when it passes its check, else
    // the other style's (one log line naming the file and why). With neither usable both names
    // are empty and `error` says why (also logged, as one line).
    struct Files {
        std::string regular, bold, error;
    };
    // Worked out once, for the asset folder, on first use; start-up asks first and refuses to
    // run with no usable font.
    static const Files& ShippedFiles();
    static Files ChooseFiles(const std::string& fontFolder);
    // Why a font file cannot be used ("is missing", "is empty", ...); empty when it can.
    static std::string FileProblem(const std::string& path);

    // The shared regular or bold font of ShippedFiles, loaded on first use. Any thread may call
    // it: a call while another loads the font waits for that load.
    static Font& Get(bool bold);
    // A font from a TrueType file, through the cache of the persistent data folder.
    static std::unique_ptr<Font> Load(const std::string& path);
    // The cache file for a TrueType file.
    static std::string CachePath(const std::string& path);
    // The bake shipped beside a TrueType file.
    static std::string ShippedBakePath(const std::string& path);
    // Bakes a TrueType file into `out` (the build's step); false, with a log line, when either
    // file fails.
    static bool WriteBake(const std::string& path, const std::string& out);

    bool loaded() const { return loaded_; }
    // Whether the atlas came from the shipped bake or the cache rather than a bake.
    bool fromCache() const { return fromCache_; }
    const Glyph& Find(std::uint32_t codepoint) const;
    // Extra advance between two code points, bake pixels.
    float Kerning(std::uint32_t left, std::uint32_t right) const;

    // Width of the widest line of text at fontSize, in the same units as fontSize.
    float MeasureWidth(std::string_view text, float fontSize) const;
    // Width of one line (stops at the first newline).
    float MeasureLine(std::string_view text, float fontSize) const;
    float LineHeight(float fontSize) const { return lineHeight_ * fontSize / kBakePixels; }
    float Ascent(float fontSize) const { return ascent_ * fontSize / kBakePixels; }
    float Descent(float fontSize) const { return descent_ * fontSize / kBakePixels; }

    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // Drops the CPU copy of the atlas once a texture holds it (about a megabyte a font).
    void ReleaseAtlas();
    // Brings a released atlas back (from the cache, or by baking again) for another upload;
    // false when there is none.
    bool EnsureAtlas();
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }

private:
    explicit Font(const std::string& path);
    // An empty font for `path`, before any file is read.
    enum NoCaches { kNoCaches };
    Font(const std::string& path, NoCaches);
    // A font of no file, whose text does not draw.
    static std::unique_ptr<Font> Blank();
    bool Bake(const std::vector<std::uint8_t>& ttf);
    bool ReadCache(const std::string& file, std::uint64_t sourceHash, std::uint64_t sourceSize);
    bool WriteCache(const std::string& file, std::uint64_t sourceHash,
                    std::uint64_t sourceSize) const;

    std::string path_;
    bool loaded_ = false;
    bool fromCache_ = false;
    std::vector<Glyph> glyphs_;
    // Index into glyphs_ for code points below 256; -1 when missing.
    int latin_[256];
    // Kerning between printable ASCII pairs, bake pixels; other pairs get none.
    std::vector<float> asciiKerning_;
    int fallback_ = 0;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
    float lineHeight_ = 0.0f;
    std::vector<std::uint8_t> atlas_;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
};

}  // namespace engine
