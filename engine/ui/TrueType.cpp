#include "engine/ui/TrueType.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace engine {

namespace {

// Far above any UI font (ours are under 100 KB); it also keeps every sum the reader does in
// `int` from overflowing.
constexpr std::uint64_t kMaxFontBytes = 16u << 20;
// The reader follows composite glyphs by recursion and gathers their points into one array:
// bounds on the nesting and the points, far above any real glyph's.
constexpr int kMaxCompositeDepth = 16;
constexpr std::uint64_t kMaxGlyphPoints = 1u << 17;

// A range of the file's bytes: a table, or what lies from a subtable to its table's end. Reads
// are big-endian, at offsets a Has() call has already checked.
class Span {
public:
    Span() = default;
    Span(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}

    std::uint64_t size() const { return size_; }
    bool Has(std::uint64_t at, std::uint64_t length) const {
        return at <= size_ && length <= size_ - at;
    }
    std::uint8_t U8(std::uint64_t at) const { return data_[at]; }
    std::uint16_t U16(std::uint64_t at) const {
        return static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1]);
    }
    std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
    }
    // What lies from `at` (checked) to the end.
    Span From(std::uint64_t at) const { return {data_ + at, size_ - at}; }
    Span Sub(std::uint64_t at, std::uint64_t length) const { return {data_ + at, length}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

std::string Tagged(const char* what, const char* tag) {
    return std::string(what) + " ('" + tag + "')";
}

std::string GlyphProblem(const char* what, int glyph) {
    return std::string(what) + " (glyph " + std::to_string(glyph) + ")";
}

// The table directory: the first record of each tag, as the reader looks tables up.
class Directory {
public:
    std::string Read(const Span& file) {
        if (file.size() < 12) return "is cut short before its table directory";
        const std::uint32_t version = file.U32(0);
        if (version == 0x4F54544F) return "holds PostScript outlines, which are not read";
        if (version == 0x74746366) return "is a font collection rather than one font";
        if (version != 0x00010000 && version != 0x74727565) return "is not a TrueType font";
        const std::uint16_t count = file.U16(4);
        if (count == 0) return "has no tables";
        const std::uint64_t end = 12 + 16 * static_cast<std::uint64_t>(count);
        if (!file.Has(0, end)) return "is cut short inside its table directory";
        file_ = file;
        records_ = file.Sub(12, end - 12);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint64_t at = 16 * static_cast<std::uint64_t>(i);
            char tag[5] = {};
            for (int k = 0; k < 4; ++k) {
                const char c = static_cast<char>(records_.U8(at + static_cast<std::uint64_t>(k)));
                tag[k] = c >= 0x20 && c < 0x7F ? c : '?';
            }
            const std::uint64_t offset = records_.U32(at + 8);
            const std::uint64_t length = records_.U32(at + 12);
            // The reader takes offset 0 for "no such table"; nothing real lies in the directory.
            if (offset < end) return Tagged("has a table inside its table directory", tag);
            if (!file.Has(offset, length))
                return Tagged("has a table past the end of the file", tag);
        }
        return {};
    }

    std::optional<Span> Find(const char* tag) const {
        for (std::uint64_t at = 0; at < records_.size(); at += 16) {
            bool same = true;
            for (std::uint64_t k = 0; k < 4; ++k)
                same = same && records_.U8(at + k) == static_cast<std::uint8_t>(tag[k]);
            if (same) return file_.Sub(records_.U32(at + 8), records_.U32(at + 12));
        }
        return std::nullopt;
    }

private:
    Span file_;
    Span records_;
};

// The subtable the reader picks (the last Unicode one, as it does), and every read its lookup
// can make for any code point.
std::string CheckCharacterMap(const Span& cmap) {
    if (!cmap.Has(0, 4)) return Tagged("has a table cut short", "cmap");
    const std::uint16_t count = cmap.U16(2);
    if (!cmap.Has(4, 8 * static_cast<std::uint64_t>(count)))
        return Tagged("has a table cut short", "cmap");
    std::optional<std::uint64_t> chosen;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t record = 4 + 8 * static_cast<std::uint64_t>(i);
        const std::uint16_t platform = cmap.U16(record);
        const std::uint16_t encoding = cmap.U16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = cmap.U32(record + 4);
    }
    if (!chosen) return "maps no Unicode characters";
    if (!cmap.Has(*chosen, 2)) return "has a character map past its table";
    const Span map = cmap.From(*chosen);
    const auto cut = [] { return std::string("has a character map cut short"); };
    switch (map.U16(0)) {
        case 0: {
            if (!map.Has(0, 4)) return cut();
            const std::uint16_t length = map.U16(2);
            if (length > 6 && !map.Has(0, length)) return cut();
            return {};
        }
        case 6: {
            if (!map.Has(0, 10)) return cut();
            if (!map.Has(10, 2 * static_cast<std::uint64_t>(map.U16(8)))) return cut();
            return {};
        }
        case 4: {
            if (!map.Has(0, 14)) return cut();
            const std::uint64_t segments = map.U16(6) >> 1;
            if (segments == 0) return "has a character map of no segments";
            if (!map.Has(0, 16 + 8 * segments)) return cut();
            // The lookup's binary search is steered by the subtable's own search fields: every
            // segment it can visit must be one of the subtable's.
            const std::uint64_t range = map.U16(8) >> 1;
            const std::uint64_t selector = map.U16(10);
            std::uint64_t reach = map.U16(12) >> 1;
            for (std::uint64_t k = 1; k <= std::min<std::uint64_t>(selector, 16); ++k)
                reach += range >> k;
            if (reach >= segments) return "has a character map whose search runs past it";
            const std::uint64_t ends = 14;
            const std::uint64_t starts = 16 + 2 * segments;
            const std::uint64_t rangeOffsets = 16 + 6 * segments;
            for (std::uint64_t s = 0; s < segments; ++s) {
                const std::uint16_t offset = map.U16(rangeOffsets + 2 * s);
                const std::uint16_t first = map.U16(starts + 2 * s);
                const std::uint16_t last = map.U16(ends + 2 * s);
                if (offset == 0 || first > last) continue;
                const std::uint64_t at =
                    rangeOffsets + 2 * s + offset + 2 * static_cast<std::uint64_t>(last - first);
                if (!map.Has(at, 2)) return "has a character map pointing past it";
            }
            return {};
        }
        case 12:
        case 13: {
            if (!map.Has(0, 16)) return cut();
            if (!map.Has(16, 12 * static_cast<std::uint64_t>(map.U32(12)))) return cut();
            return {};
        }
        default:
            return "has a character map of a kind that is not read";
    }
}

// The range of a glyph's point coordinates as the reader holds them (16-bit), with the origin
// that its line and move points carry as their unused control point.
struct Box {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    void Add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// A part of a composite glyph and the transform the reader applies to its points.
struct Part {
    std::uint16_t glyph = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
};

// One glyph's outline as the reader walks it: for a simple glyph its contours, flags and
// coordinates all inside its own bytes; for a composite, its parts' records.
struct Outline {
    std::uint64_t points = 0;
    Box box;
    std::vector<Part> parts;
};

// Reads one axis of a simple glyph's coordinates as the reader does: a byte with its sign in
// the flags, or a 16-bit delta, or the last value again; values wrap to 16 bits.
bool ReadCoordinates(const Span& glyph, std::uint64_t& at, const std::vector<std::uint8_t>& flags,
                     std::uint8_t shortBit, std::uint8_t sameBit, std::vector<std::int16_t>& out) {
    std::int32_t value = 0;
    out.resize(flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::uint8_t f = flags[i];
        if (f & shortBit) {
            if (!glyph.Has(at, 1)) return false;
            const std::int32_t delta = glyph.U8(at++);
            value += (f & sameBit) ? delta : -delta;
        } else if (!(f & sameBit)) {
            if (!glyph.Has(at, 2)) return false;
            value += glyph.S16(at);
            at += 2;
        }
        out[i] = static_cast<std::int16_t>(value);
    }
    return true;
}

std::optional<Outline> ReadOutline(const Span& glyph) {
    Outline outline;
    if (!glyph.Has(0, 10)) return std::nullopt;
    const std::int16_t contours = glyph.S16(0);
    if (contours > 0) {
        const std::uint64_t n = static_cast<std::uint64_t>(contours);
        if (!glyph.Has(10, 2 * n + 2)) return std::nullopt;
        std::vector<std::uint16_t> ends(n);
        for (std::uint64_t c = 0; c < n; ++c) {
            ends[c] = glyph.U16(10 + 2 * c);
            // Contours end in rising order; the reader counts on it to find where each starts.
            if (c > 0 && ends[c] <= ends[c - 1]) return std::nullopt;
        }
        const std::uint64_t points = ends.back() + 1u;
        std::uint64_t at = 12 + 2 * n + glyph.U16(10 + 2 * n);
        std::vector<std::uint8_t> flags(points);
        std::uint8_t flag = 0, repeat = 0;
        for (std::uint64_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (!glyph.Has(at, 1)) return std::nullopt;
                flag = glyph.U8(at++);
                if (flag & 8) {
                    if (!glyph.Has(at, 1)) return std::nullopt;
                    repeat = glyph.U8(at++);
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        std::vector<std::int16_t> xs, ys;
        if (!ReadCoordinates(glyph, at, flags, 2, 16, xs) ||
            !ReadCoordinates(glyph, at, flags, 4, 32, ys))
            return std::nullopt;
        for (std::size_t i = 0; i < xs.size(); ++i) outline.box.Add(xs[i], ys[i]);
        // A contour that starts off the curve is closed through its next point; a contour of
        // one such point would have the reader look one past the glyph's points.
        for (std::uint64_t c = 0; c < n; ++c) {
            const std::uint64_t start = c == 0 ? 0 : ends[c - 1] + 1u;
            if (start == ends[c] && !(flags[start] & 1)) return std::nullopt;
        }
        outline.points = points + 2 * n;
    } else if (contours < 0) {
        std::uint64_t at = 10;
        for (bool more = true; more;) {
            if (!glyph.Has(at, 4)) return std::nullopt;
            const std::uint16_t flags = glyph.U16(at);
            Part part;
            part.glyph = glyph.U16(at + 2);
            at += 4;
            // Parts placed by matching points are not read (the reader stops on an assertion).
            if (!(flags & 2)) return std::nullopt;
            const std::uint64_t argBytes = (flags & 1) ? 4 : 2;
            const std::uint64_t scaleBytes = (flags & 8)      ? 2
                                             : (flags & 0x40) ? 4
                                             : (flags & 0x80) ? 8
                                                              : 0;
            if (!glyph.Has(at, argBytes + scaleBytes)) return std::nullopt;
            float* m = part.matrix;
            if (flags & 1) {
                m[4] = glyph.S16(at);
                m[5] = glyph.S16(at + 2);
            } else {
                m[4] = static_cast<std::int8_t>(glyph.U8(at));
                m[5] = static_cast<std::int8_t>(glyph.U8(at + 1));
            }
            at += argBytes;
            const auto f2dot14 = [&](std::uint64_t k) { return glyph.S16(at + 2 * k) / 16384.0f; };
            if (flags & 8) {
                m[0] = m[3] = f2dot14(0);
            } else if (flags & 0x40) {
                m[0] = f2dot14(0);
                m[3] = f2dot14(1);
            } else if (flags & 0x80) {
                for (std::uint64_t k = 0; k < 4; ++k) m[k] = f2dot14(k);
            }
            at += scaleBytes;
            outline.parts.push_back(part);
            more = (flags & 0x20) != 0;
        }
    }
    return outline;
}

// Moves a part's points as the reader does (its scale factors are the lengths of the matrix's
// columns), corner by corner of their box: false when a point would leave the 16 bits the
// reader keeps it in. A linear map takes a box's extremes to its corners.
bool PlacePart(const Box& box, const float* m, Box& into, bool& first) {
    // Rounding inside the box's span may differ from the corners' by a hair.
    constexpr float kLimit = 32760.0f;
    const float sx = static_cast<float>(std::sqrt(m[0] * m[0] + m[1] * m[1]));
    const float sy = static_cast<float>(std::sqrt(m[2] * m[2] + m[3] * m[3]));
    for (const float x : {box.x0, box.x1}) {
        for (const float y : {box.y0, box.y1}) {
            const float px = sx * (m[0] * x + m[2] * y + m[4]);
            const float py = sy * (m[1] * x + m[3] * y + m[5]);
            if (!(std::fabs(px) <= kLimit) || !(std::fabs(py) <= kLimit)) return false;
            if (first) {
                into = Box{px, py, px, py};
                first = false;
            } else {
                into.Add(px, py);
            }
        }
    }
    return true;
}

class Glyphs {
public:
    std::string Check(const Span& loca, const Span& glyf, int count, bool longOffsets) {
        const std::uint64_t entry = longOffsets ? 4 : 2;
        if (!loca.Has(0, entry * (static_cast<std::uint64_t>(count) + 1)))
            return Tagged("has a table cut short", "loca");
        const auto offset = [&](int g) -> std::uint64_t {
            const std::uint64_t at = entry * static_cast<std::uint64_t>(g);
            return longOffsets ? loca.U32(at) : 2u * loca.U16(at);
        };
        outlines_.assign(static_cast<std::size_t>(count), Outline{});
        for (int g = 0; g < count; ++g) {
            const std::uint64_t start = offset(g), end = offset(g + 1);
            if (start > end || end > glyf.size())
                return GlyphProblem("has a glyph outside its 'glyf' table", g);
            if (start == end) continue;
            auto outline = ReadOutline(glyf.Sub(start, end - start));
            if (!outline) return GlyphProblem("has a damaged outline", g);
            outlines_[static_cast<std::size_t>(g)] = std::move(*outline);
        }
        state_.assign(static_cast<std::size_t>(count), kUnseen);
        for (int g = 0; g < count; ++g)
            if (!Gather(g, 0))
                return GlyphProblem(
                    "has composite glyphs nested too deep, in a loop or out of bounds", g);
        return {};
    }

private:
    enum State : std::uint8_t { kUnseen, kOnPath, kDone };

    // Totals a glyph's points as the reader gathers them, parts placed and included; false for
    // a loop, a nesting deeper than the bound, more points than the bound or a point placed
    // outside 16 bits.
    bool Gather(int g, int depth) {
        const auto i = static_cast<std::size_t>(g);
        if (state_[i] == kDone) return true;
        if (state_[i] == kOnPath || depth > kMaxCompositeDepth) return false;
        state_[i] = kOnPath;
        Outline& outline = outlines_[i];
        bool first = true;
        for (const Part& part : outline.parts) {
            // The reader skips a part outside the font, and one without points.
            if (part.glyph >= outlines_.size()) continue;
            if (!Gather(part.glyph, depth + 1)) return false;
            const Outline& placed = outlines_[part.glyph];
            if (placed.points == 0) continue;
            outline.points += placed.points;
            if (outline.points > kMaxGlyphPoints) return false;
            if (!PlacePart(placed.box, part.matrix, outline.box, first)) return false;
        }
        state_[i] = kDone;
        return true;
    }

    std::vector<Outline> outlines_;
    std::vector<State> state_;
};

// The old kerning table, as the reader reads it: only the first subtable, binary searched.
std::string CheckKern(const Span& kern) {
    const auto cut = [] { return Tagged("has a table cut short", "kern"); };
    if (!kern.Has(0, 4)) return cut();
    if (kern.U16(2) < 1) return {};
    if (!kern.Has(0, 10)) return cut();
    if (kern.U16(8) != 1) return {};
    if (!kern.Has(0, 12) || !kern.Has(18, 6 * static_cast<std::uint64_t>(kern.U16(10))))
        return cut();
    return {};
}

// The highest index a coverage table can give for any glyph; nullopt when it is cut short, -1
// when it gives none. Formats the reader does not know give none.
std::optional<std::int64_t> CoverageReach(const Span& coverage) {
    if (!coverage.Has(0, 2)) return std::nullopt;
    const std::uint16_t format = coverage.U16(0);
    if (format != 1 && format != 2) return -1;
    if (!coverage.Has(0, 4)) return std::nullopt;
    const std::uint64_t count = coverage.U16(2);
    if (format == 1) {
        if (!coverage.Has(4, 2 * count)) return std::nullopt;
        return static_cast<std::int64_t>(count) - 1;
    }
    if (!coverage.Has(4, 6 * count)) return std::nullopt;
    std::int64_t reach = -1;
    for (std::uint64_t r = 0; r < count; ++r) {
        const std::uint64_t at = 4 + 6 * r;
        const std::uint16_t first = coverage.U16(at), last = coverage.U16(at + 2);
        if (first <= last)
            reach = std::max<std::int64_t>(reach, coverage.U16(at + 4) + last - first);
    }
    return reach;
}

bool ClassDefinitionFits(const Span& classes) {
    if (!classes.Has(0, 2)) return false;
    switch (classes.U16(0)) {
        case 1:
            return classes.Has(0, 6) &&
                   classes.Has(6, 2 * static_cast<std::uint64_t>(classes.U16(4)));
        case 2:
            return classes.Has(0, 4) &&
                   classes.Has(4, 6 * static_cast<std::uint64_t>(classes.U16(2)));
        default:
            return true;
    }
}

// One pair-adjustment subtable as the reader reads it for kerning.
bool PairAdjustmentFits(const Span& table) {
    if (!table.Has(0, 4)) return false;
    if (!table.Has(table.U16(2), 0)) return false;
    const auto reach = CoverageReach(table.From(table.U16(2)));
    if (!reach) return false;
    if (*reach < 0) return true;
    const std::uint16_t format = table.U16(0);
    if (format == 1) {
        if (!table.Has(0, 10)) return false;
        if (table.U16(4) != 4 || table.U16(6) != 0) return true;
        const std::uint64_t sets = table.U16(8);
        // The reader looks the pair set up before it compares the index with their count.
        if (static_cast<std::uint64_t>(*reach) >= sets || !table.Has(10, 2 * sets)) return false;
        for (std::uint64_t s = 0; s < sets; ++s) {
            const std::uint16_t at = table.U16(10 + 2 * s);
            if (!table.Has(at, 2) ||
                !table.Has(at + 2u, 4 * static_cast<std::uint64_t>(table.U16(at))))
                return false;
        }
        return true;
    }
    if (format == 2) {
        if (!table.Has(0, 16)) return false;
        if (table.U16(4) != 4 || table.U16(6) != 0) return true;
        for (const std::uint64_t at : {table.U16(8), table.U16(10)})
            if (!table.Has(at, 0) || !ClassDefinitionFits(table.From(at))) return false;
        const std::uint64_t cells =
            static_cast<std::uint64_t>(table.U16(12)) * static_cast<std::uint64_t>(table.U16(14));
        return table.Has(16, 2 * cells);
    }
    return true;
}

// The positioning table's pair adjustments, which the reader prefers to 'kern' when present.
std::string CheckPositioning(const Span& gpos) {
    std::string damaged = Tagged("has a damaged table", "GPOS");
    if (!gpos.Has(0, 4)) return damaged;
    if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return {};
    if (!gpos.Has(0, 10)) return damaged;
    const std::uint64_t listAt = gpos.U16(8);
    if (!gpos.Has(listAt, 2)) return damaged;
    const Span list = gpos.From(listAt);
    const std::uint64_t lookups = list.U16(0);
    if (!list.Has(2, 2 * lookups)) return damaged;
    for (std::uint64_t l = 0; l < lookups; ++l) {
        const std::uint64_t lookupAt = list.U16(2 + 2 * l);
        if (!list.Has(lookupAt, 6)) return damaged;
        const Span lookup = list.From(lookupAt);
        if (lookup.U16(0) != 2) continue;
        const std::uint64_t subtables = lookup.U16(4);
        if (!lookup.Has(6, 2 * subtables)) return damaged;
        for (std::uint64_t s = 0; s < subtables; ++s) {
            const std::uint64_t at = lookup.U16(6 + 2 * s);
            if (!lookup.Has(at, 0) || !PairAdjustmentFits(lookup.From(at))) return damaged;
        }
    }
    return {};
}

}  // namespace

std::string CheckTrueType(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "is empty";
    if (size > kMaxFontBytes) return "is larger than any font (" + std::to_string(size) + " bytes)";
    const Span file(data, size);
    Directory directory;
    if (std::string problem = directory.Read(file); !problem.empty()) return problem;

    const char* required[] = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"};
    for (const char* tag : required)
        if (!directory.Find(tag)) return Tagged("has no table", tag);
    const Span head = *directory.Find("head");
    const Span hhea = *directory.Find("hhea");
    const Span hmtx = *directory.Find("hmtx");
    const Span maxp = *directory.Find("maxp");

    if (!head.Has(0, 54)) return Tagged("has a table cut short", "head");
    const std::uint16_t unitsPerEm = head.U16(18);
    if (unitsPerEm < 16 || unitsPerEm > 16384)
        return "has a bad em size (" + std::to_string(unitsPerEm) + " units)";
    const std::uint16_t locaFormat = head.U16(50);
    if (locaFormat > 1) return "has glyph locations of an unknown format";

    if (!maxp.Has(0, 6)) return Tagged("has a table cut short", "maxp");
    const int glyphCount = maxp.U16(4);
    if (glyphCount == 0) return "has no glyphs";

    if (!hhea.Has(0, 36)) return Tagged("has a table cut short", "hhea");
    const int longMetrics = hhea.U16(34);
    if (longMetrics < 1 || longMetrics > glyphCount) return "has a bad count of glyph metrics";
    if (!hmtx.Has(0, 4 * static_cast<std::uint64_t>(longMetrics) +
                         2 * static_cast<std::uint64_t>(glyphCount - longMetrics)))
        return Tagged("has a table cut short", "hmtx");

    Glyphs glyphs;
    if (std::string problem = glyphs.Check(*directory.Find("loca"), *directory.Find("glyf"),
                                           glyphCount, locaFormat == 1);
        !problem.empty())
        return problem;
    if (std::string problem = CheckCharacterMap(*directory.Find("cmap")); !problem.empty())
        return problem;
    if (const auto kern = directory.Find("kern"))
        if (std::string problem = CheckKern(*kern); !problem.empty()) return problem;
    if (const auto gpos = directory.Find("GPOS"))
        if (std::string problem = CheckPositioning(*gpos); !problem.empty()) return problem;
    return {};
}

TrueTypeFace::TrueTypeFace() = default;
TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::Open(const std::vector<std::uint8_t>& bytes, std::string* why) {
    info_.reset();
    std::string problem = CheckTrueType(bytes.data(), bytes.size());
    auto info = std::make_unique<stbtt_fontinfo>();
    if (problem.empty() && !stbtt_InitFont(info.get(), bytes.data(), 0))
        problem = "is not read by the font reader";
    if (!problem.empty()) {
        if (why) *why = problem;
        return false;
    }
    info_ = std::move(info);
    unitsPerEm_ = static_cast<int>(bytes[static_cast<std::size_t>(info_->head) + 18] << 8 |
                                   bytes[static_cast<std::size_t>(info_->head) + 19]);
    return true;
}

int TrueTypeFace::glyphCount() const {
    return info_ ? info_->numGlyphs : 0;
}

float TrueTypeFace::ScaleForEm(float pixels) const {
    return pixels / static_cast<float>(unitsPerEm_);
}

void TrueTypeFace::VerticalMetrics(int& ascent, int& descent, int& lineGap) const {
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &lineGap);
}

int TrueTypeFace::GlyphIndex(std::uint32_t codepoint) const {
    if (codepoint > 0x10FFFF) return 0;
    const int glyph = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    // A character map may name glyphs the font does not have; the metrics would be read past
    // their table.
    return ValidGlyph(glyph) ? glyph : 0;
}

void TrueTypeFace::HorizontalMetrics(int glyph, int& advance, int& leftBearing) const {
    stbtt_GetGlyphHMetrics(info_.get(), ValidGlyph(glyph) ? glyph : 0, &advance, &leftBearing);
}

void TrueTypeFace::BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    x0 = y0 = x1 = y1 = 0;
    if (!ValidGlyph(glyph)) return;
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale, scale, &bx0, &by0, &bx1, &by1);
    const float limit = std::ceil(static_cast<float>(kMaxGlyphEms * unitsPerEm_) * scale) + 2.0f;
    if (static_cast<float>(bx1 - bx0) > limit || static_cast<float>(by1 - by0) > limit) return;
    x0 = bx0;
    y0 = by0;
    x1 = bx1;
    y1 = by1;
}

void TrueTypeFace::Rasterise(int glyph, float scale, std::uint8_t* out, int w, int h,
                             int stride) const {
    if (!ValidGlyph(glyph)) return;
    stbtt_MakeGlyphBitmap(info_.get(), out, w, h, stride, scale, scale, glyph);
}

bool TrueTypeFace::hasKerning() const {
    return info_ && (info_->kern || info_->gpos);
}

int TrueTypeFace::Kerning(int left, int right) const {
    if (!ValidGlyph(left) || !ValidGlyph(right)) return 0;
    return stbtt_GetGlyphKernAdvance(info_.get(), left, right);
}

}  // namespace engine
