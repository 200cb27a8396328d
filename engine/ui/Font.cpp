/*
 * Picks the font files, loads them into glyph tables and an atlas, and measures text with the
 * result. Get loads each style once, on first use, from the files ShippedFiles settled on. The
 * constructor checks the file, then takes its tables from the shipped bake, the cache or a fresh
 * bake, in that order. The atlas pixels can be released and loaded again later, while the glyph
 * metrics stay for measuring.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"
#include "engine/ui/FontInternal.h"
#include "engine/ui/TrueType.h"

namespace engine {

using font_internal::Fnv1a;
using font_internal::kAsciiCount;
using font_internal::kAsciiFirst;

// The choice is made on the first call and kept, so the asset root must be right by then.
const Font::Files& Font::ShippedFiles() {
    static const Files files = ChooseFiles(Resources::assetRoot() + "/fonts");
    return files;
}

Font::Files Font::ChooseFiles(const std::string& folder) {
    const std::string paths[2] = {folder + "/Quicksand-Regular.ttf",
                                  folder + "/Quicksand-Bold.ttf"};
    std::string problems[2];
    // An empty string means the file is usable. Index 0 is regular and 1 is bold, which makes 1 -
    // i the other style.
    for (int i = 0; i < 2; ++i) problems[i] = FileProblem(paths[i]);
    Files files;
    // With both files unusable the two paths stay empty and `error` names both problems; Get then
    // falls back to Blank.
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

// The error_code overload keeps exists from throwing, so a path that cannot be examined also
// counts as missing.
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
    // Null when both styles share one file, which makes Get return the regular font for bold too.
    static const std::unique_ptr<Font> heavy =
        ShippedFiles().bold == ShippedFiles().regular ? nullptr : Load(ShippedFiles().bold);
    return bold && heavy ? *heavy : *regular;
}

std::unique_ptr<Font> Font::Load(const std::string& path) {
    return std::unique_ptr<Font>(new Font(path));
}

std::unique_ptr<Font> Font::Blank() {
    std::unique_ptr<Font> font(new Font("", kNoCaches));
    // Find always indexes glyphs_, so even a font that draws nothing needs one entry.
    font->glyphs_.assign(1, Glyph{});
    return font;
}

void Font::ReleaseAtlas() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(atlas_);
}

bool Font::EnsureAtlas() {
    if (!loaded_) return false;
    if (!atlas_.empty()) return true;
    // Runs the whole load again in a temporary font and takes only its atlas. A changed size means
    // the atlas no longer belongs to the glyphs kept here, so it is refused.
    Font again(path_);
    if (!again.loaded_ || again.atlasWidth_ != atlasWidth_ || again.atlasHeight_ != atlasHeight_)
        return false;
    atlas_ = std::move(again.atlas_);
    return true;
}

Font::Font(const std::string& path, NoCaches) : path_(path) {
    // -1 marks a codepoint without a glyph, which Find answers with fallback_.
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
    // Both reads get the hash and size of the font file as it is now, and the cache is tried only
    // when the shipped bake is not accepted.
    if (ReadCache(ShippedBakePath(path), hash, bytes->size()) ||
        ReadCache(cache, hash, bytes->size())) {
        loaded_ = fromCache_ = true;
        return;
    }
    if (!Bake(*bytes)) {
        QLOG_ERROR("font '%s' could not be loaded; text will not draw", path.c_str());
        glyphs_.assign(1, Glyph{});
        // Bake may have filled in indices before failing; with glyphs_ cut to one entry they would
        // point past its end.
        std::fill(std::begin(latin_), std::end(latin_), -1);
        return;
    }
    loaded_ = true;
    WriteCache(cache, hash, bytes->size());
}

const Font::Glyph& Font::Find(std::uint32_t codepoint) const {
    // Codepoints below 256 take one table lookup; the rest are searched for one by one.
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
    // The table is square, with a row per left character and a column per right one. Pairs outside
    // the ASCII range, or a font without a table, get no kerning.
    return asciiKerning_[static_cast<std::size_t>(a * kAsciiCount + b)];
}

float Font::MeasureLine(std::string_view text, float fontSize) const {
    float width = 0.0f;
    std::uint32_t previous = 0;
    // DecodeUtf8 moves i forward, so the loop has no step of its own. A `previous` of 0 means
    // there is no pair to kern yet.
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') break;
        if (previous) width += Kerning(previous, cp);
        width += Find(cp).advance;
        previous = cp;
    }
    // Advances and kerning are in pixels at the bake size, so a fontSize of half kBakePixels
    // halves the sum.
    return width * fontSize / kBakePixels;
}

float Font::MeasureWidth(std::string_view text, float fontSize) const {
    float widest = 0.0f;
    std::size_t start = 0;
    // The <= lets a trailing newline count as one more, empty line: for "ab\n" the last start is
    // 3, equal to the size, which substr accepts, and that line measures 0.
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
