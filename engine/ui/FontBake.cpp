// Baking: each glyph of the font file rasterised (or, for the arrows a font lacks, drawn), turned
// into a distance field and shelf-packed into the atlas, with the metrics and the ASCII kerning.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/DistanceField.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontInternal.h"
#include "engine/ui/TrueType.h"

namespace engine {

namespace font_internal {

// Bake packs the glyphs in this order and BakeKey hashes the list, so adding, dropping or
// reordering a code point makes existing bakes and caches stale.
std::vector<std::uint32_t> BakedCodepoints() {
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    // Starts at 160 because 127 to 159 are control codes with nothing to draw.
    for (std::uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    // Of these, the arrows 0x2190 to 0x2193 are drawn by DrawArrow when the font lacks them; the
    // others are then left out of the bake.
    for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                            0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x266Au})
        cps.push_back(c);
    return cps;
}

}  // namespace font_internal

namespace {

bool IsArrow(std::uint32_t cp) {
    return cp >= 0x2190u && cp <= 0x2193u;
}

// The four arrows, for fonts without them (the shipped ones have none): a shaft of the font's
// stem width and a filled head, drawn as coverage into w x h pixels of `out` (row `stride`).
// `cp` says which way it points.
void DrawArrow(std::uint32_t cp, float stem, std::uint8_t* out, int w, int h, int stride) {
    const bool across = cp == 0x2190u || cp == 0x2192u;
    const float length = static_cast<float>(across ? w : h);
    const float half = static_cast<float>(across ? h : w) * 0.5f;
    // The head takes the tip half of the length: for the 47-pixel arrows of Bake it starts at u =
    // 23.5.
    const float head = length * 0.5f;
    // Sixteen samples a pixel, so slanted edges get graded coverage for the distance field to work
    // from.
    constexpr int kSub = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub;
                    const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub;
                    // u runs from the tail to the tip, v across from the middle line.
                    float u = 0.0f, v = 0.0f;
                    switch (cp) {
                        case 0x2190u:
                            u = length - px;
                            v = py - half;
                            break;
                        case 0x2192u:
                            u = px;
                            v = py - half;
                            break;
                        case 0x2191u:
                            u = length - py;
                            v = px - half;
                            break;
                        // Down: y already grows towards the tip, so u is py as it stands.
                        default:
                            u = py;
                            v = px - half;
                            break;
                    }
                    const float d = std::abs(v);
                    // The shaft runs on into the first half of the head, so no gap can show where
                    // they meet. With length 47 it ends at u = 35.25.
                    const bool shaft = u <= length - head * 0.5f && d <= stem * 0.5f;
                    // The head narrows evenly from its full half-width at its base to nothing at
                    // the tip; with half = 17.5 it is 8.75 wide on each side at u = 35.25.
                    const bool tip = u >= length - head && d <= half * (length - u) / head;
                    if (shaft || tip) ++hits;
                }
            // All 16 hits give 255, 8 give 127.
            out[y * stride + x] = static_cast<std::uint8_t>(hits * 255 / (kSub * kSub));
        }
}

}  // namespace

using font_internal::BakedCodepoints;
using font_internal::Fnv1a;
using font_internal::kAsciiCount;
using font_internal::kAsciiFirst;

bool Font::WriteBake(const std::string& path, const std::string& out) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        QLOG_ERROR("font '%s' could not be read", path.c_str());
        return false;
    }
    // Open runs the same check inside Bake, but asking here lets the log line say what is wrong
    // with the file.
    if (const std::string problem = CheckTrueType(bytes->data(), bytes->size()); !problem.empty()) {
        QLOG_ERROR("font '%s' %s", path.c_str(), problem.c_str());
        return false;
    }
    // Starts empty, without looking for a bake or cache, so what is written always comes from
    // these bytes.
    Font font(path, kNoCaches);
    if (!font.Bake(*bytes)) {
        QLOG_ERROR("font '%s' could not be baked", path.c_str());
        return false;
    }
    // The hash and size of the very bytes baked go into the header, where ReadCache compares them
    // with the font file's.
    return font.WriteCache(out, Fnv1a(bytes->data(), bytes->size()), bytes->size());
}

// Expects glyphs_ to be empty, since it appends to it and matches it by index with the local
// bitmaps, and latin_ to be filled with -1, since code points without a glyph leave their entry
// alone. Fails when the face does not open or no glyph is found.
bool Font::Bake(const std::vector<std::uint8_t>& ttf) {
    TrueTypeFace face;
    if (!face.Open(ttf)) return false;
    const float scale = face.ScaleForEm(kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    face.VerticalMetrics(ascent, descent, gap);
    ascent_ = static_cast<float>(ascent) * scale;
    // The font gives the descent as a negative number below the baseline; descent_ is kept
    // positive. With 1000 units to the em, -250 becomes 16 bake pixels.
    descent_ = static_cast<float>(-descent) * scale;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;

    // Shelf packing into a 1024-wide atlas whose height grows to fit.
    atlasWidth_ = 1024;
    struct Bitmap {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
    };
    std::vector<Bitmap> bitmaps;
    // The pen starts at 1 and steps one texel extra, so an empty texel lies around every
    // rectangle, at the atlas border too.
    int penX = 1, penY = 1, shelf = 0;
    // Drawn arrows sit on the middle of the lower-case letters and take the stem width of 'l'.
    int xBox[4] = {0, 0, 0, 0}, lBox[4] = {0, 0, 0, 0};
    face.BitmapBox(face.GlyphIndex('x'), scale, xBox[0], xBox[1], xBox[2], xBox[3]);
    face.BitmapBox(face.GlyphIndex('l'), scale, lBox[0], lBox[1], lBox[2], lBox[3]);
    // At least 3 pixels, which also covers an empty box.
    const float stem = std::max(3.0f, static_cast<float>(lBox[2] - lBox[0]));
    // Box y runs down from the baseline, so a box from -32 to 0 has its middle at -16.
    const int middle = (xBox[1] + xBox[3]) / 2;
    for (std::uint32_t cp : BakedCodepoints()) {
        const int index = face.GlyphIndex(cp);
        const bool drawn = index == 0 && IsArrow(cp);
        if (index == 0 && cp != ' ' && !drawn) continue;
        Glyph g;
        g.codepoint = cp;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (drawn) {
            // At 64 pixels an em this makes arrows 47 long and 35 across, with 5 pixels free on
            // either side: a sideways one advances by 57, an upright one by 45.
            const int along = static_cast<int>(kBakePixels * 0.74f);
            const int across = static_cast<int>(kBakePixels * 0.56f);
            const bool sideways = cp == 0x2190u || cp == 0x2192u;
            const int w = sideways ? along : across, h = sideways ? across : along;
            const int side = static_cast<int>(kBakePixels * 0.08f);
            x0 = side;
            x1 = side + w;
            y0 = middle - h / 2;
            y1 = y0 + h;
            g.advance = static_cast<float>(w + 2 * side);
        } else {
            int advance = 0, bearing = 0;
            face.HorizontalMetrics(index, advance, bearing);
            g.advance = static_cast<float>(advance) * scale;
            face.BitmapBox(index, scale, x0, y0, x1, y1);
        }
        Bitmap bitmap;
        // A glyph with an empty box, such as the space, keeps its advance but gets no atlas
        // rectangle.
        if (x1 > x0 && y1 > y0) {
            // Eight pixels of padding at 16 units a pixel span 128 units, just the range kOnEdge
            // leaves below the edge value. Changing one of the three constants means looking at
            // the others.
            const int w = x1 - x0 + 2 * kSdfPadding;
            const int h = y1 - y0 + 2 * kSdfPadding;
            bitmap.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            // Points past the padding on the top and left; drawing with the padded width as stride
            // keeps the border at zero.
            std::uint8_t* inside = bitmap.pixels.data() + kSdfPadding * w + kSdfPadding;
            if (drawn)
                DrawArrow(cp, stem, inside, x1 - x0, y1 - y0, w);
            else
                face.Rasterise(index, scale, inside, x1 - x0, y1 - y0, w);
            CoverageToDistance(bitmap.pixels, w, h, kOnEdge, kDistanceScale);
            bitmap.w = w;
            bitmap.h = h;
            // The offset counts the padding, so the whole padded rectangle lands in the right
            // place relative to the pen.
            const int xoff = x0 - kSdfPadding;
            const int yoff = y0 - kSdfPadding;
            // A new shelf begins below the tallest glyph of the last one. With penX 990 and w 40
            // the sum is 1031, past 1024, so the glyph wraps.
            if (penX + w + 1 > atlasWidth_) {
                penX = 1;
                penY += shelf + 1;
                shelf = 0;
            }
            g.atlasX = penX;
            g.atlasY = penY;
            g.width = w;
            g.height = h;
            g.offsetX = static_cast<float>(xoff);
            g.offsetY = static_cast<float>(yoff);
            penX += w + 1;
            shelf = std::max(shelf, h);
        }
        // The size before the push is the index this glyph is about to get.
        if (cp < 256) latin_[cp] = static_cast<int>(glyphs_.size());
        glyphs_.push_back(g);
        // Pushed even when empty, so that bitmaps[k] stays the picture of glyphs_[k].
        bitmaps.push_back(std::move(bitmap));
    }
    if (glyphs_.empty()) return false;
    // Doubles from 64 until the last shelf and its border fit: a need of 291 rows gives 512.
    atlasHeight_ = 64;
    while (atlasHeight_ < penY + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<std::size_t>(atlasWidth_) * static_cast<std::size_t>(atlasHeight_),
                  0);
    // The height is known only once every glyph is placed, which is why the bitmaps were held back
    // until now.
    for (std::size_t k = 0; k < glyphs_.size(); ++k) {
        const Bitmap& b = bitmaps[k];
        if (b.pixels.empty()) continue;
        const Glyph& g = glyphs_[k];
        for (int y = 0; y < b.h; ++y)
            std::copy_n(b.pixels.begin() + y * b.w, b.w,
                        atlas_.begin() + (g.atlasY + y) * atlasWidth_ + g.atlasX);
    }
    // Without a '?' the first glyph stands in; the check for an empty list above makes index 0
    // valid.
    fallback_ = latin_['?'] >= 0 ? latin_['?'] : 0;

    // Full size even for a font without kerning, so a pair's index is valid either way.
    asciiKerning_.assign(kAsciiCount * kAsciiCount, 0.0f);
    if (face.hasKerning()) {
        int ascii[kAsciiCount];
        for (int a = 0; a < kAsciiCount; ++a)
            ascii[a] = face.GlyphIndex(static_cast<std::uint32_t>(a + kAsciiFirst));
        // Rows are the left character, columns the right: 'A' then 'V' is 33 * 95 + 54 = 3189.
        for (int a = 0; a < kAsciiCount; ++a)
            for (int b = 0; b < kAsciiCount; ++b)
                asciiKerning_[static_cast<std::size_t>(a * kAsciiCount + b)] =
                    static_cast<float>(face.Kerning(ascii[a], ascii[b])) * scale;
    }
    return true;
}

}  // namespace engine
