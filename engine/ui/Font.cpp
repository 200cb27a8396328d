#include "engine/ui/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/TrueType.h"

namespace engine {

std::uint32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07u;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const std::uint8_t b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

namespace {

// Printable Latin-1, and the typographic marks UI texts tend to use.
std::vector<std::uint32_t> BakedCodepoints() {
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (std::uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                            0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x266Au})
        cps.push_back(c);
    return cps;
}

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
    const float head = length * 0.5f;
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
                        default:
                            u = py;
                            v = px - half;
                            break;
                    }
                    const float d = std::abs(v);
                    const bool shaft = u <= length - head * 0.5f && d <= stem * 0.5f;
                    const bool tip = u >= length - head && d <= half * (length - u) / head;
                    if (shaft || tip) ++hits;
                }
            out[y * stride + x] = static_cast<std::uint8_t>(hits * 255 / (kSub * kSub));
        }
}

// Squared distance transform of one row or column (Felzenszwalb and Huttenlocher): each entry
// becomes min over p of (q - p)^2 + grid[p]. f, v, z are scratch of n, n and n + 1 entries.
void DistanceTransform1D(float* grid, int n, int stride, std::vector<float>& f, std::vector<int>& v,
                         std::vector<float>& z) {
    constexpr float kInf = 1e20f;
    for (int q = 0; q < n; ++q) f[static_cast<std::size_t>(q)] = grid[q * stride];
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    int k = 0;
    for (int q = 1; q < n; ++q) {
        float s = 0.0f;
        do {
            const int r = v[static_cast<std::size_t>(k)];
            s = (f[static_cast<std::size_t>(q)] - f[static_cast<std::size_t>(r)] +
                 static_cast<float>(q * q - r * r)) /
                static_cast<float>(2 * (q - r));
        } while (s <= z[static_cast<std::size_t>(k)] && --k > -1);
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = s;
        z[static_cast<std::size_t>(k) + 1] = kInf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int r = v[static_cast<std::size_t>(k)];
        grid[q * stride] = f[static_cast<std::size_t>(r)] + static_cast<float>((q - r) * (q - r));
    }
}

void DistanceTransform2D(std::vector<float>& grid, int w, int h) {
    const std::size_t n = static_cast<std::size_t>(std::max(w, h));
    std::vector<float> d(n);
    std::vector<int> v(n);
    std::vector<float> z(n + 1);
    for (int x = 0; x < w; ++x) DistanceTransform1D(grid.data() + x, h, w, d, v, z);
    for (int y = 0; y < h; ++y)
        DistanceTransform1D(grid.data() + static_cast<std::size_t>(y) * w, w, 1, d, v, z);
}

// Turns an anti-aliased coverage bitmap (w x h, the glyph already surrounded by its padding)
// into distance values: kOnEdge on the outline, kDistanceScale per pixel, larger inside. Partly
// covered pixels seed the transform with their distance from the half-coverage line, which keeps
// the outline smooth below one pixel.
void CoverageToDistance(std::vector<std::uint8_t>& pixels, int w, int h) {
    constexpr float kInf = 1e20f;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<float> outside(n), inside(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(pixels[i]) / 255.0f;
        if (a >= 1.0f) {
            outside[i] = 0.0f;
            inside[i] = kInf;
        } else if (a <= 0.0f) {
            outside[i] = kInf;
            inside[i] = 0.0f;
        } else {
            const float o = std::max(0.0f, 0.5f - a);
            const float in = std::max(0.0f, a - 0.5f);
            outside[i] = o * o;
            inside[i] = in * in;
        }
    }
    DistanceTransform2D(outside, w, h);
    DistanceTransform2D(inside, w, h);
    for (std::size_t i = 0; i < n; ++i) {
        const float distance = std::sqrt(inside[i]) - std::sqrt(outside[i]);
        const float value = static_cast<float>(Font::kOnEdge) + distance * Font::kDistanceScale;
        pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
}

constexpr int kAsciiFirst = 32;
constexpr int kAsciiCount = 95;

// FNV-1a, 64 bits: names the font file and the baker's settings in the cache, and checks it.
std::uint64_t Fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Everything the bake depends on besides the font file; a change makes old caches stale.
std::uint64_t BakeKey() {
    constexpr std::uint32_t kBakerVersion = 2;
    std::uint64_t key = Fnv1a(&kBakerVersion, sizeof kBakerVersion);
    const float floats[] = {Font::kBakePixels, Font::kDistanceScale};
    const int ints[] = {Font::kSdfPadding, Font::kOnEdge};
    key = Fnv1a(floats, sizeof floats, key);
    key = Fnv1a(ints, sizeof ints, key);
    const std::vector<std::uint32_t> cps = BakedCodepoints();
    return Fnv1a(cps.data(), cps.size() * sizeof(std::uint32_t), key);
}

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
static_assert(std::is_trivially_copyable_v<Font::Glyph>);

}  // namespace

const Font::Files& Font::ShippedFiles() {
    static const Files files = ChooseFiles(Resources::assetRoot() + "/fonts");
    return files;
}

Font::Files Font::ChooseFiles(const std::string& folder) {
    const std::string paths[2] = {folder + "/Quicksand-Regular.ttf",
                                  folder + "/Quicksand-Bold.ttf"};
    std::string problems[2];
    for (int i = 0; i < 2; ++i) problems[i] = FileProblem(paths[i]);
    Files files;
    if (!problems[0].empty() && !problems[1].empty()) {
        files.error =
            "no usable font: " + paths[0] + " " + problems[0] + ", " + paths[1] + " " + problems[1];
        QLOG_ERROR("%s", files.error.c_str());
        return files;
    }
    for (int i = 0; i < 2; ++i) {
        if (problems[i].empty()) continue;
        QLOG_WARN("font %s %s; %s is used in its place", paths[i].c_str(), problems[i].c_str(),
                  paths[1 - i].c_str());
    }
    files.regular = problems[0].empty() ? paths[0] : paths[1];
    files.bold = problems[1].empty() ? paths[1] : paths[0];
    return files;
}

std::string Font::FileProblem(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return "is missing";
    std::string error;
    const auto bytes = ReadFileBytes(path, kDefaultReadLimit, &error);
    if (!bytes) return "could not be read (" + (error.empty() ? "gone" : error) + ")";
    return CheckTrueType(bytes->data(), bytes->size());
}

Font& Font::Get(bool bold) {
    // With one file usable both styles draw with it, from one load; with none, text does not
    // draw (start-up refuses to run before it comes to that).
    static const std::unique_ptr<Font> regular =
        ShippedFiles().regular.empty() ? Blank() : Load(ShippedFiles().regular);
    static const std::unique_ptr<Font> heavy =
        ShippedFiles().bold == ShippedFiles().regular ? nullptr : Load(ShippedFiles().bold);
    return bold && heavy ? *heavy : *regular;
}

std::unique_ptr<Font> Font::Load(const std::string& path) {
    return std::unique_ptr<Font>(new Font(path));
}

std::unique_ptr<Font> Font::Blank() {
    std::unique_ptr<Font> font(new Font("", kNoCaches));
    font->glyphs_.assign(1, Glyph{});
    return font;
}

std::string Font::CachePath(const std::string& path) {
    return DataPath::persistentDataPath() + "/font-" + std::filesystem::path(path).stem().string() +
           ".cache";
}

std::string Font::ShippedBakePath(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".atlas").string();
}

bool Font::WriteBake(const std::string& path, const std::string& out) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        QLOG_ERROR("font '%s' could not be read", path.c_str());
        return false;
    }
    if (const std::string problem = CheckTrueType(bytes->data(), bytes->size()); !problem.empty()) {
        QLOG_ERROR("font '%s' %s", path.c_str(), problem.c_str());
        return false;
    }
    Font font(path, kNoCaches);
    if (!font.Bake(*bytes)) {
        QLOG_ERROR("font '%s' could not be baked", path.c_str());
        return false;
    }
    return font.WriteCache(out, Fnv1a(bytes->data(), bytes->size()), bytes->size());
}

void Font::ReleaseAtlas() {
    std::vector<std::uint8_t>().swap(atlas_);
}

bool Font::EnsureAtlas() {
    if (!loaded_) return false;
    if (!atlas_.empty()) return true;
    Font again(path_);
    if (!again.loaded_ || again.atlasWidth_ != atlasWidth_ || again.atlasHeight_ != atlasHeight_)
        return false;
    atlas_ = std::move(again.atlas_);
    return true;
}

Font::Font(const std::string& path, NoCaches) : path_(path) {
    std::fill(std::begin(latin_), std::end(latin_), -1);
}

Font::Font(const std::string& path) : Font(path, kNoCaches) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) {
        QLOG_ERROR("font '%s' could not be loaded; text will not draw", path.c_str());
        glyphs_.assign(1, Glyph{});
        return;
    }
    // A file that fails its check is not read at all, nor matched with a bake or a cache:
    // those are trusted for the file they were made from, and only a good file is baked.
    if (const std::string problem = CheckTrueType(bytes->data(), bytes->size()); !problem.empty()) {
        QLOG_ERROR("font '%s' %s; text will not draw", path.c_str(), problem.c_str());
        glyphs_.assign(1, Glyph{});
        return;
    }
    const std::uint64_t hash = Fnv1a(bytes->data(), bytes->size());
    const std::string cache = CachePath(path);
    if (ReadCache(ShippedBakePath(path), hash, bytes->size()) ||
        ReadCache(cache, hash, bytes->size())) {
        loaded_ = fromCache_ = true;
        return;
    }
    if (!Bake(*bytes)) {
        QLOG_ERROR("font '%s' could not be loaded; text will not draw", path.c_str());
        glyphs_.assign(1, Glyph{});
        std::fill(std::begin(latin_), std::end(latin_), -1);
        return;
    }
    loaded_ = true;
    WriteCache(cache, hash, bytes->size());
}

bool Font::ReadCache(const std::string& file, std::uint64_t sourceHash, std::uint64_t sourceSize) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    const auto bytes = ReadFileBytes(file);
    const auto refuse = [&](const char* why) {
        QLOG_WARN("font cache %s %s; not used", file.c_str(), why);
        return false;
    };
    CacheHeader h{};
    if (!bytes || bytes->size() < sizeof h) return refuse("is unreadable or short");
    std::memcpy(&h, bytes->data(), sizeof h);
    if (std::memcmp(h.magic, kCacheMagic, 4) != 0 || h.headerSize != sizeof h ||
        h.bakeKey != BakeKey())
        return refuse("was made by another baker");
    if (h.sourceHash != sourceHash || h.sourceSize != sourceSize)
        return refuse("was made from another font file");
    const std::size_t payload = bytes->size() - sizeof h;
    const std::uint8_t* p = bytes->data() + sizeof h;
    if (Fnv1a(p, payload) != h.payloadHash) return refuse("is damaged");
    const std::size_t atlasBytes =
        h.atlasWidth > 0 && h.atlasHeight > 0 && h.atlasWidth <= 4096 && h.atlasHeight <= 4096
            ? static_cast<std::size_t>(h.atlasWidth) * static_cast<std::size_t>(h.atlasHeight)
            : 0;
    const std::size_t want =
        h.glyphCount * sizeof(Glyph) + sizeof latin_ + h.kerningCount * sizeof(float) + atlasBytes;
    if (h.glyphCount == 0 || h.glyphCount > 65536 || h.kerningCount > 65536 || atlasBytes == 0 ||
        payload != want || h.fallback < 0 || static_cast<std::uint32_t>(h.fallback) >= h.glyphCount)
        return refuse("has a bad layout");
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
    for (int index : latin)
        if (index < -1 || index >= static_cast<int>(h.glyphCount))
            return refuse("has a bad glyph index");
    glyphs_ = std::move(glyphs);
    std::copy(std::begin(latin), std::end(latin), std::begin(latin_));
    asciiKerning_.resize(h.kerningCount);
    std::memcpy(asciiKerning_.data(), p, h.kerningCount * sizeof(float));
    p += h.kerningCount * sizeof(float);
    atlas_.assign(p, p + atlasBytes);
    atlasWidth_ = h.atlasWidth;
    atlasHeight_ = h.atlasHeight;
    fallback_ = h.fallback;
    ascent_ = h.ascent;
    descent_ = h.descent;
    lineHeight_ = h.lineHeight;
    return true;
}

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
    if (WriteFileAtomic(file, out.data(), out.size(), &error)) return true;
    QLOG_WARN("font cache %s not written (%s); the font is baked again next start", file.c_str(),
              error.c_str());
    return false;
}

bool Font::Bake(const std::vector<std::uint8_t>& ttf) {
    TrueTypeFace face;
    if (!face.Open(ttf)) return false;
    const float scale = face.ScaleForEm(kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    face.VerticalMetrics(ascent, descent, gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(-descent) * scale;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;

    // Shelf packing into a 1024-wide atlas whose height grows to fit.
    atlasWidth_ = 1024;
    struct Bitmap {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
    };
    std::vector<Bitmap> bitmaps;
    int penX = 1, penY = 1, shelf = 0;
    // Drawn arrows sit on the middle of the lower-case letters and take the stem width of 'l'.
    int xBox[4] = {0, 0, 0, 0}, lBox[4] = {0, 0, 0, 0};
    face.BitmapBox(face.GlyphIndex('x'), scale, xBox[0], xBox[1], xBox[2], xBox[3]);
    face.BitmapBox(face.GlyphIndex('l'), scale, lBox[0], lBox[1], lBox[2], lBox[3]);
    const float stem = std::max(3.0f, static_cast<float>(lBox[2] - lBox[0]));
    const int middle = (xBox[1] + xBox[3]) / 2;
    for (std::uint32_t cp : BakedCodepoints()) {
        const int index = face.GlyphIndex(cp);
        const bool drawn = index == 0 && IsArrow(cp);
        if (index == 0 && cp != ' ' && !drawn) continue;
        Glyph g;
        g.codepoint = cp;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (drawn) {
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
        if (x1 > x0 && y1 > y0) {
            const int w = x1 - x0 + 2 * kSdfPadding;
            const int h = y1 - y0 + 2 * kSdfPadding;
            bitmap.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            std::uint8_t* inside = bitmap.pixels.data() + kSdfPadding * w + kSdfPadding;
            if (drawn)
                DrawArrow(cp, stem, inside, x1 - x0, y1 - y0, w);
            else
                face.Rasterise(index, scale, inside, x1 - x0, y1 - y0, w);
            CoverageToDistance(bitmap.pixels, w, h);
            bitmap.w = w;
            bitmap.h = h;
            const int xoff = x0 - kSdfPadding;
            const int yoff = y0 - kSdfPadding;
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
        if (cp < 256) latin_[cp] = static_cast<int>(glyphs_.size());
        glyphs_.push_back(g);
        bitmaps.push_back(std::move(bitmap));
    }
    if (glyphs_.empty()) return false;
    atlasHeight_ = 64;
    while (atlasHeight_ < penY + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<std::size_t>(atlasWidth_) * static_cast<std::size_t>(atlasHeight_),
                  0);
    for (std::size_t k = 0; k < glyphs_.size(); ++k) {
        const Bitmap& b = bitmaps[k];
        if (b.pixels.empty()) continue;
        const Glyph& g = glyphs_[k];
        for (int y = 0; y < b.h; ++y)
            std::copy_n(b.pixels.begin() + y * b.w, b.w,
                        atlas_.begin() + (g.atlasY + y) * atlasWidth_ + g.atlasX);
    }
    fallback_ = latin_['?'] >= 0 ? latin_['?'] : 0;

    asciiKerning_.assign(kAsciiCount * kAsciiCount, 0.0f);
    if (face.hasKerning()) {
        int ascii[kAsciiCount];
        for (int a = 0; a < kAsciiCount; ++a)
            ascii[a] = face.GlyphIndex(static_cast<std::uint32_t>(a + kAsciiFirst));
        for (int a = 0; a < kAsciiCount; ++a)
            for (int b = 0; b < kAsciiCount; ++b)
                asciiKerning_[static_cast<std::size_t>(a * kAsciiCount + b)] =
                    static_cast<float>(face.Kerning(ascii[a], ascii[b])) * scale;
    }
    return true;
}

const Font::Glyph& Font::Find(std::uint32_t codepoint) const {
    if (codepoint < 256) {
        const int index = latin_[codepoint];
        return glyphs_[static_cast<std::size_t>(index >= 0 ? index : fallback_)];
    }
    for (const Glyph& g : glyphs_)
        if (g.codepoint == codepoint) return g;
    return glyphs_[static_cast<std::size_t>(fallback_)];
}

float Font::Kerning(std::uint32_t left, std::uint32_t right) const {
    const auto a = static_cast<int>(left) - kAsciiFirst;
    const auto b = static_cast<int>(right) - kAsciiFirst;
    if (asciiKerning_.empty() || left < kAsciiFirst || right < kAsciiFirst || a >= kAsciiCount ||
        b >= kAsciiCount)
        return 0.0f;
    return asciiKerning_[static_cast<std::size_t>(a * kAsciiCount + b)];
}

float Font::MeasureLine(std::string_view text, float fontSize) const {
    float width = 0.0f;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') break;
        if (previous) width += Kerning(previous, cp);
        width += Find(cp).advance;
        previous = cp;
    }
    return width * fontSize / kBakePixels;
}

float Font::MeasureWidth(std::string_view text, float fontSize) const {
    float widest = 0.0f;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        widest = std::max(widest, MeasureLine(line, fontSize));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return widest;
}

}  // namespace engine
