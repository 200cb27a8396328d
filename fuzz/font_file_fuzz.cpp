// libFuzzer entry for font files. Any bytes must be refused by the check with a reason, or pass it
// and then be read by the TrueType reader for everything a bake reads (the metrics, the character
// map, each glyph's box and outline at the bake's size, the kerning) without a memory fault,
// undefined behaviour, a recursion without end or a bitmap larger than the bound. A broken
// promise aborts, which the fuzzer reports as a finding.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/TrueType.h"

namespace {

// Font::kBakePixels: the size the game bakes at.
constexpr float kBakePixels = 64.0f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    engine::TrueTypeFace face;
    std::string why;
    if (!face.Open(bytes, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    const int count = face.glyphCount();
    if (count < 1) std::abort();
    const float scale = face.ScaleForEm(kBakePixels);
    if (!(scale > 0.0f) || !std::isfinite(scale)) std::abort();
    int ascent = 0, descent = 0, gap = 0;
    face.VerticalMetrics(ascent, descent, gap);

    // The glyphs of the code points the game bakes (Latin-1 and the marks above U+2000, here a
    // superset), then the font's first glyphs whether mapped or not.
    std::vector<int> glyphs;
    const auto map = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t cp = from; cp < to; ++cp) {
            const int glyph = face.GlyphIndex(cp);
            if (glyph < 0 || glyph >= count) std::abort();
            glyphs.push_back(glyph);
        }
    };
    map(0, 0x300);
    map(0x2000, 0x2700);
    for (int g = 0; g < std::min(count, 64); ++g) glyphs.push_back(g);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());

    const float limit = kBakePixels * engine::TrueTypeFace::kMaxGlyphEms + 2.0f;
    std::vector<std::uint8_t> bitmap;
    for (const int glyph : glyphs) {
        int advance = 0, bearing = 0;
        face.HorizontalMetrics(glyph, advance, bearing);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        face.BitmapBox(glyph, scale, x0, y0, x1, y1);
        if (x1 <= x0 || y1 <= y0) continue;
        const int w = x1 - x0, h = y1 - y0;
        if (static_cast<float>(w) > limit + 1.0f || static_cast<float>(h) > limit + 1.0f)
            std::abort();
        bitmap.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        face.Rasterise(glyph, scale, bitmap.data(), w, h, w);
    }

    if (face.hasKerning()) {
        int ascii[95];
        for (int c = 0; c < 95; ++c) ascii[c] = face.GlyphIndex(static_cast<std::uint32_t>(c + 32));
        for (int a = 0; a < 95; ++a)
            for (int b = 0; b < 95; ++b) face.Kerning(ascii[a], ascii[b]);
    }
    return 0;
}
