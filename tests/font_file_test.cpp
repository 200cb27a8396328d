// Damaged font files: the check refuses each kind of damage before the TrueType reader sees the
// bytes, a bake or cache made for a good file is not taken for a damaged one, a bad shipped font
// is replaced by the other, and with neither usable the game does not start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/TrueType.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadText;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string ShippedFont(const char* name) {
    return std::string(QUADRELLE_ASSET_DIR) + "/fonts/" + name;
}

std::uint32_t Get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) << 8 | b.at(at + 1));
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return Get16(b, at) << 16 | Get16(b, at + 2);
}
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// Where a table's record lies in the directory; its offset is at +8, its length at +12.
std::size_t Record(const Bytes& font, const char* tag) {
    for (std::size_t i = 0; i < Get16(font, 4); ++i)
        if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
std::size_t TableAt(const Bytes& font, const char* tag) {
    return Get32(font, Record(font, tag) + 8);
}

// Where a glyph's outline starts, from the glyph locations.
std::size_t GlyphAt(const Bytes& font, std::uint32_t glyph) {
    const bool longOffsets = Get16(font, TableAt(font, "head") + 50) == 1;
    const std::size_t loca = TableAt(font, "loca");
    const std::size_t offset =
        longOffsets ? Get32(font, loca + 4 * glyph) : 2 * Get16(font, loca + 2 * glyph);
    return TableAt(font, "glyf") + offset;
}
std::uint32_t FirstGlyph(const Bytes& font, bool composite) {
    const std::uint32_t count = Get16(font, TableAt(font, "maxp") + 4);
    for (std::uint32_t g = 0; g < count; ++g) {
        if (GlyphAt(font, g) == GlyphAt(font, g + 1)) continue;
        const auto contours = static_cast<std::int16_t>(Get16(font, GlyphAt(font, g)));
        if ((contours < 0) == composite) return g;
    }
    ADD_FAILURE() << "no such glyph";
    return 0;
}

std::uint64_t Fnv1a(const Bytes& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Each test with its own data folder, where fonts load their caches.
class FontCheck : public testing_support::WorldTest {};

TEST_F(FontCheck, TheShippedFontsAndTheFuzzSeedsPassAndLoad) {
    std::vector<std::string> files = {ShippedFont("Quicksand-Regular.ttf"),
                                      ShippedFont("Quicksand-Bold.ttf")};
    // The seeds hold each kind of character map, glyph location and kerning the reader knows.
    for (const auto& entry : fs::directory_iterator(QUADRELLE_SOURCE_DIR "/fuzz/corpus_font_file"))
        files.push_back(entry.path().string());
    ASSERT_GT(files.size(), 4u);
    const std::string& data = dataDir;
    for (const std::string& file : files) {
        const Bytes bytes = ReadBytes(file);
        EXPECT_EQ(engine::CheckTrueType(bytes.data(), bytes.size()), "") << file;
        const fs::path copy = fs::path(data) / fs::path(file).filename();
        WriteBytes(copy.string(), bytes);
        const auto font = engine::Font::Load(copy.string());
        EXPECT_TRUE(font->loaded()) << file;
        EXPECT_GT(font->MeasureWidth("ABC", 32), 0.0f) << file;
    }
}

// Each kind of damage is named by the check, and the font loads as one whose text does not
// draw; the reader never sees the bytes (the sanitizer build shows any read outside them).
TEST_F(FontCheck, EachKindOfDamageIsRefusedWithItsReason) {
    const Bytes good = ReadBytes(ShippedFont("Quicksand-Regular.ttf"));
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "is empty"},
        {"cut inside the header", [](Bytes& b) { b.resize(8); }, "cut short before its table"},
        {"no tables", [](Bytes& b) { Put16(b, 4, 0); }, "has no tables"},
        {"more tables than the file holds", [](Bytes& b) { Put16(b, 4, 0xFFFF); },
         "cut short inside its table directory"},
        {"not a font", [](Bytes& b) { Put32(b, 0, 0x3C68746D); }, "is not a TrueType font"},
        {"a table offset past the end",
         [](Bytes& b) { Put32(b, Record(b, "glyf") + 8, static_cast<std::uint32_t>(b.size())); },
         "past the end of the file ('glyf')"},
        // offset + length wraps round to a small number in 32 bits.
        {"a table length that overflows",
         [](Bytes& b) {
             const std::size_t r = Record(b, "hmtx");
             Put32(b, r + 12, 0u - Get32(b, r + 8) + 16u);
         },
         "past the end of the file ('hmtx')"},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, "past the end of the file"},
        {"no character map", [](Bytes& b) { b[Record(b, "cmap") + 3] = 'q'; },
         "has no table ('cmap')"},
        {"an em of no units", [](Bytes& b) { Put16(b, TableAt(b, "head") + 18, 0); },
         "bad em size"},
        {"no glyph metrics", [](Bytes& b) { Put16(b, TableAt(b, "hhea") + 34, 0); },
         "bad count of glyph metrics"},
        {"metrics cut short", [](Bytes& b) { Put32(b, Record(b, "hmtx") + 12, 10); },
         "cut short ('hmtx')"},
        // Fewer full metrics than glyphs: the rest keep only their side bearing, one short here.
        {"side bearings cut short",
         [](Bytes& b) {
             const std::uint32_t count = Get16(b, TableAt(b, "maxp") + 4);
             Put16(b, TableAt(b, "hhea") + 34, count - 10);
             Put32(b, Record(b, "hmtx") + 12, 4 * (count - 10) + 2 * 10 - 2);
         },
         "cut short ('hmtx')"},
        {"a header cut short", [](Bytes& b) { Put32(b, Record(b, "head") + 12, 50); },
         "cut short ('head')"},
        {"glyph locations cut short",
         [](Bytes& b) {
             const std::uint32_t count = Get16(b, TableAt(b, "maxp") + 4);
             const std::uint32_t entry = Get16(b, TableAt(b, "head") + 50) == 1 ? 4 : 2;
             Put32(b, Record(b, "loca") + 12, entry * count);
         },
         "cut short ('loca')"},
        // The search fields steer the lookup's binary search; one step further than the
        // segments reach.
        {"a character map search past its segments",
         [](Bytes& b) {
             const std::size_t cmap = TableAt(b, "cmap");
             std::vector<std::size_t> done;  // records may share a subtable
             for (std::size_t i = 0; i < Get16(b, cmap + 2); ++i) {
                 const std::size_t map = cmap + Get32(b, cmap + 4 + 8 * i + 4);
                 if (Get16(b, map) != 4 || std::count(done.begin(), done.end(), map)) continue;
                 Put16(b, map + 12, Get16(b, map + 12) + 2);
                 done.push_back(map);
             }
         },
         "search runs past it"},
        {"a composite part placed by matching points",
         [](Bytes& b) {
             const std::size_t at = GlyphAt(b, FirstGlyph(b, true)) + 10;
             Put16(b, at, Get16(b, at) & ~2u);
         },
         "damaged outline"},
        {"a glyph past its table",
         [](Bytes& b) {
             const std::size_t loca = TableAt(b, "loca");
             const std::uint32_t count = Get16(b, TableAt(b, "maxp") + 4);
             const std::uint32_t glyf = Get32(b, Record(b, "glyf") + 12);
             if (Get16(b, TableAt(b, "head") + 50) == 1)
                 Put32(b, loca + 4 * count, glyf + 4);
             else
                 Put16(b, loca + 2 * count, glyf / 2 + 2);
         },
         "outside its 'glyf' table"},
        {"an outline of more points than bytes",
         [](Bytes& b) {
             const std::size_t at = GlyphAt(b, FirstGlyph(b, false));
             const std::size_t last = at + 10 + 2 * (Get16(b, at) - 1);
             Put16(b, last, Get16(b, last) + 3000);
         },
         "damaged outline"},
        {"contours out of order",
         [](Bytes& b) {
             const std::size_t at = GlyphAt(b, FirstGlyph(b, false));
             Put16(b, at, 2);
             Put16(b, at + 10, 5);
             Put16(b, at + 12, 5);
         },
         "damaged outline"},
        {"a composite made of itself",
         [](Bytes& b) {
             const std::uint32_t g = FirstGlyph(b, true);
             Put16(b, GlyphAt(b, g) + 12, g);
         },
         "in a loop"},
        {"a character map past its table",
         [](Bytes& b) {
             const std::size_t cmap = TableAt(b, "cmap");
             for (std::size_t i = 0; i < Get16(b, cmap + 2); ++i)
                 Put32(b, cmap + 4 + 8 * i + 4, 0xFFFFFF00u);
         },
         "character map past its table"},
        {"pair adjustments past their table",
         [](Bytes& b) { Put16(b, TableAt(b, "GPOS") + 8, Get32(b, Record(b, "GPOS") + 12) + 2); },
         "damaged table ('GPOS')"},
    };
    const std::string& data = dataDir;
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        const std::string reason = engine::CheckTrueType(bytes.data(), bytes.size());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        engine::TrueTypeFace face;
        std::string why;
        EXPECT_FALSE(face.Open(bytes, &why)) << c.name;
        EXPECT_EQ(why, reason) << c.name;

        const std::string file = data + "/damaged.ttf";
        WriteBytes(file, bytes);
        std::vector<std::string> lines;
        engine::SetLogSink(
            [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        const auto font = engine::Font::Load(file);
        engine::SetLogSink(nullptr);
        EXPECT_FALSE(font->loaded()) << c.name;
        EXPECT_EQ(font->MeasureWidth("ABC", 32), 0.0f) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
        EXPECT_FALSE(engine::Font::WriteBake(file, data + "/damaged.atlas")) << c.name;
        EXPECT_FALSE(fs::exists(data + "/damaged.atlas")) << c.name;
    }
}

// A bake and a cache are matched to their font file by its hash and size; even ones that match a
// damaged file are not used, since the file is checked before either is looked at.
TEST_F(FontCheck, ABakeOrCacheIsNotTakenForAFontThatFailsTheCheck) {
    const std::string& data = dataDir;
    const std::string file = data + "/Quicksand-Regular.ttf";
    const Bytes good = ReadBytes(ShippedFont("Quicksand-Regular.ttf"));
    WriteBytes(file, good);
    ASSERT_TRUE(engine::Font::Load(file)->loaded());
    ASSERT_TRUE(engine::Font::WriteBake(file, engine::Font::ShippedBakePath(file)));

    Bytes damaged = good;
    Put32(damaged, Record(damaged, "glyf") + 8, static_cast<std::uint32_t>(damaged.size()));
    WriteBytes(file, damaged);
    // The source fields of the header (hash at byte 16, size at byte 24) made to name the
    // damaged file; the payload's own hash still holds.
    const std::uint64_t hash = Fnv1a(damaged), size = damaged.size();
    for (const std::string& made :
         {engine::Font::CachePath(file), engine::Font::ShippedBakePath(file)}) {
        Bytes bake = ReadBytes(made);
        ASSERT_GT(bake.size(), 32u);
        std::memcpy(bake.data() + 16, &hash, 8);
        std::memcpy(bake.data() + 24, &size, 8);
        WriteBytes(made, bake);
    }
    const auto font = engine::Font::Load(file);
    EXPECT_FALSE(font->loaded());
    EXPECT_FALSE(font->fromCache());
}

// Where each format 4 character map sends a code point: the glyph number's two bytes, or the
// segment's delta when it has none.
void MapCodepoint(Bytes& font, std::uint32_t codepoint, std::uint32_t glyph) {
    const std::size_t cmap = TableAt(font, "cmap");
    for (std::size_t i = 0; i < Get16(font, cmap + 2); ++i) {
        const std::size_t map = cmap + Get32(font, cmap + 4 + 8 * i + 4);
        ASSERT_EQ(Get16(font, map), 4u);
        const std::size_t segments = Get16(font, map + 6) / 2;
        for (std::size_t s = 0; s < segments; ++s) {
            const std::uint32_t first = Get16(font, map + 16 + 2 * segments + 2 * s);
            if (codepoint < first || codepoint > Get16(font, map + 14 + 2 * s)) continue;
            const std::size_t rangeAt = map + 16 + 6 * segments + 2 * s;
            if (Get16(font, rangeAt) == 0)
                Put16(font, map + 16 + 4 * segments + 2 * s, (glyph - codepoint) & 0xFFFF);
            else
                Put16(font, rangeAt + Get16(font, rangeAt) + 2 * (codepoint - first), glyph);
        }
    }
}

// Damage the reader copes with when it is kept from acting on it: a character mapped to a glyph
// the font does not have reads as missing, and a glyph whose box is tens of ems draws as
// missing instead of asking for a bitmap of gigabytes.
TEST_F(FontCheck, AGlyphPastTheFontOrOfAHugeBoxIsLeftOut) {
    const Bytes good = ReadBytes(ShippedFont("Quicksand-Regular.ttf"));
    engine::TrueTypeFace reference;
    ASSERT_TRUE(reference.Open(good));
    const int a = reference.GlyphIndex('A');
    ASSERT_GT(a, 0);
    WriteBytes(dataDir + "/good.ttf", good);
    const int atlasHeight = engine::Font::Load(dataDir + "/good.ttf")->atlasHeight();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int glyphOfA;
    };
    const Case cases[] = {
        {"'A' mapped past the font", [](Bytes& b) { MapCodepoint(b, 'A', 0xFFF0); }, 0},
        {"'A' 30 ems wide",
         [&](Bytes& b) { Put16(b, GlyphAt(b, static_cast<std::uint32_t>(a)) + 6, 30000); }, a},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        EXPECT_EQ(engine::CheckTrueType(bytes.data(), bytes.size()), "") << c.name;
        engine::TrueTypeFace face;
        ASSERT_TRUE(face.Open(bytes)) << c.name;
        EXPECT_EQ(face.GlyphIndex('A'), c.glyphOfA) << c.name;
        if (c.glyphOfA > 0) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            face.BitmapBox(c.glyphOfA, face.ScaleForEm(64), x0, y0, x1, y1);
            EXPECT_EQ(x1 - x0, 0) << c.name;
        }
        const std::string file = dataDir + "/odd.ttf";
        WriteBytes(file, bytes);
        const auto font = engine::Font::Load(file);
        ASSERT_TRUE(font->loaded()) << c.name;
        EXPECT_TRUE(font->Find('A').codepoint == '?' || font->Find('A').width == 0) << c.name;
        EXPECT_GT(font->Find('B').width, 0) << c.name;
        EXPECT_LE(font->atlasHeight(), atlasHeight) << c.name;
        std::filesystem::remove(engine::Font::CachePath(file));
    }
}

// A shipped font that fails stands down for the other, with one line naming it and why; with
// neither usable one line names both, and no file is chosen.
TEST_F(FontCheck, ABadShippedFontFallsBackToTheOther) {
    const std::string dir = dataDir + "/fonts";
    fs::create_directories(dir);
    const std::string regular = dir + "/Quicksand-Regular.ttf";
    const std::string bold = dir + "/Quicksand-Bold.ttf";
    const Bytes goodRegular = ReadBytes(ShippedFont("Quicksand-Regular.ttf"));
    const Bytes goodBold = ReadBytes(ShippedFont("Quicksand-Bold.ttf"));
    const Bytes half(goodBold.begin(), goodBold.begin() + goodBold.size() / 2);
    struct Case {
        const char* name;
        const Bytes* regular;  // nullptr: no file
        const Bytes* bold;
        std::string wantRegular, wantBold;
        std::vector<std::string> logged;  // what the one line names, if any
    };
    const Bytes empty;
    const Case cases[] = {
        {"both good", &goodRegular, &goodBold, regular, bold, {}},
        {"regular cut in half",
         &half,
         &goodBold,
         bold,
         bold,
         {regular, "past the end of the file", bold}},
        {"bold missing", &goodRegular, nullptr, regular, regular, {bold, "is missing", regular}},
        {"neither usable", &empty, nullptr, "", "", {regular, "is empty", bold, "is missing"}},
    };
    for (const Case& c : cases) {
        fs::remove(regular);
        fs::remove(bold);
        if (c.regular) WriteBytes(regular, *c.regular);
        if (c.bold) WriteBytes(bold, *c.bold);
        std::vector<std::string> lines;
        engine::SetLogSink(
            [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        const engine::Font::Files files = engine::Font::ChooseFiles(dir);
        engine::SetLogSink(nullptr);
        EXPECT_EQ(files.regular, c.wantRegular) << c.name;
        EXPECT_EQ(files.bold, c.wantBold) << c.name;
        EXPECT_EQ(files.error.empty(), !c.wantRegular.empty()) << c.name;
        ASSERT_EQ(lines.size(), c.logged.empty() ? 0u : 1u) << c.name;
        for (const std::string& part : c.logged)
            EXPECT_NE(lines[0].find(part), std::string::npos) << c.name << ": " << lines[0];
        if (!files.regular.empty()) {
            EXPECT_TRUE(engine::Font::Load(files.regular)->loaded()) << c.name;
        }
    }
}

int RunGame(const std::string& assets, const std::string& dir, const std::string& args) {
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --seed 7 --assets '" + assets + "' --data-dir '" +
                                dir + "/data' " + args + " 2>'" + dir + "/err.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game started on an asset folder whose fonts are damaged: with one left it draws with that
// one; with none it exits with code 2 and one line, as with no asset folder.
TEST_F(FontCheck, TheGameStartsOnTheOtherFontOrRefusesWithOneLine) {
    const std::string& dir = dataDir;
    const std::string assets = dir + "/assets";
    fs::create_directories(assets + "/fonts");
    for (const auto& entry : fs::directory_iterator(QUADRELLE_ASSET_DIR))
        if (entry.path().filename() != "fonts")
            fs::create_directory_symlink(entry.path(),
                                         assets + "/" + entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(QUADRELLE_ASSET_DIR "/fonts"))
        fs::copy_file(entry.path(), assets + "/fonts/" + entry.path().filename().string());
    const std::string regular = assets + "/fonts/Quicksand-Regular.ttf";
    const std::string bold = assets + "/fonts/Quicksand-Bold.ttf";

    Bytes cut = ReadBytes(regular);
    cut.resize(cut.size() / 2);
    WriteBytes(regular, cut);
    EXPECT_EQ(RunGame(assets, dir, "--frames 3 --screenshot '" + dir + "/shot.png'"), 0)
        << ReadText(dir + "/err.txt");
    const std::string log = ReadText(dir + "/err.txt");
    EXPECT_NE(log.find("font " + regular + " has a table past the end"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(dir + "/shot.png"));

    WriteBytes(bold, {});
    EXPECT_EQ(RunGame(assets, dir, "--frames 3"), 2);
    const std::string err = ReadText(dir + "/err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no usable font"), std::string::npos) << err;
    EXPECT_NE(err.find(regular), std::string::npos) << err;
    EXPECT_NE(err.find(bold + " is empty"), std::string::npos) << err;
}

}  // namespace
