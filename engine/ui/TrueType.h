// The fonts' only door to the TrueType reader (stb_truetype). The reader trusts every offset,
// count and length in a font file, so a damaged or cut file makes it read outside the file's
// bytes, recurse without end or allocate without bound. CheckTrueType walks every structure the
// reader will walk for the calls below (the table directory, the tables it looks up, the
// character map it picks, every glyph's outline and the kerning it reads) and says why a file
// would not be read safely; TrueTypeFace opens only bytes that pass, and keeps the glyph numbers
// it hands the reader inside the font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

// Why the reader could not read a font file's bytes safely, as a phrase to follow the file's
// name ("is empty", "has a table past the end of the file ('glyf')"); empty when it can.
std::string CheckTrueType(const std::uint8_t* data, std::size_t size);

class TrueTypeFace {
public:
    // Glyphs whose box is larger than this many ems on a side count as having no outline: a
    // damaged box would otherwise ask for a bitmap of gigabytes.
    static constexpr int kMaxGlyphEms = 2;

    TrueTypeFace();
    ~TrueTypeFace();
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // Checks the bytes and readies the reader over them; false, with the reason in *why, when
    // they fail the check. The bytes must outlive the face.
    bool Open(const std::vector<std::uint8_t>& bytes, std::string* why = nullptr);

    int glyphCount() const;
    float ScaleForEm(float pixels) const;
    // Font units, y up: ascent above the baseline, descent below it (negative), gap between lines.
    void VerticalMetrics(int& ascent, int& descent, int& lineGap) const;
    // The glyph of a code point; 0 (the missing glyph) for none or one outside the font.
    int GlyphIndex(std::uint32_t codepoint) const;
    // Font units.
    void HorizontalMetrics(int glyph, int& advance, int& leftBearing) const;
    // The pixels a glyph covers at `scale`, y down from the baseline; all zero when it has no
    // outline.
    void BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    // Its coverage into w x h bytes at `out`, `stride` bytes a row, the box's top left first.
    void Rasterise(int glyph, float scale, std::uint8_t* out, int w, int h, int stride) const;
    bool hasKerning() const;
    // Extra advance between two glyphs, font units.
    int Kerning(int left, int right) const;

private:
    bool ValidGlyph(int glyph) const { return glyph >= 0 && glyph < glyphCount(); }

    std::unique_ptr<stbtt_fontinfo> info_;
    int unitsPerEm_ = 0;
};

}  // namespace engine
