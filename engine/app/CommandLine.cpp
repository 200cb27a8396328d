/*
 * Turns the program's arguments into typed options plus a list of the arguments it does not know.
 * ParseCommandLine looks each argument up in the ShellOptions table, which also tells it whether a
 * value follows, then converts and range-checks that value. The first bad option ends parsing with
 * a message in the error field, so callers must check that field before relying on the options.
 * OptionValue and HasOption later search the unknown arguments by name.
 */
#include "engine/app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/platform/OutputFile.h"

namespace engine {

namespace {

// strtoll stops at the first character it cannot use, so the end pointer must have reached the
// terminator: "12x" fails. On failure out keeps its old value.
bool ParseInt(const std::string& text, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    // strtoull would turn "-1" into the largest 64-bit value instead of failing, so a leading
    // minus is refused first.
    if (text.empty() || text[0] == '-') return false;
    // Base 0 takes the base from the prefix: "0x10" reads as 16 and "010" as 8.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // "nan" and "inf" read as numbers; no option wants them (a run of inf seconds never ends).
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// "--name" itself, or "--name=..." (its value after the '=').
bool NamesOption(const std::string& arg, std::string_view name) {
    // The character after the name must be '=', so "--mode" does not match "--model=2". The size
    // test comes first to keep that index inside the string.
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                           arg[name.size()] == '=');
}

}  // namespace

// An empty second column marks a switch, and ParseCommandLine relies on that to decide whether to
// consume a value. A new row also needs its own branch there, or the option is accepted and
// ignored.
const std::vector<OptionRow>& ShellOptions() {
    static const std::vector<OptionRow> rows = {
        {"--headless", "", "no window: render offscreen, then exit"},
        {"--frames", "N", "how long a run lasts, in 1/60 s steps"},
        {"--seconds", "S", "how long a run lasts, in seconds of game time"},
        {"--seed", "S", "seed the game's random source, so that a run replays exactly"},
        {"--screenshot", "FILE", "write the last frame of a headless run as a PNG"},
        {"--width", "W", "window or offscreen width in pixels"},
        {"--height", "H", "window or offscreen height in pixels"},
        {"--msaa", "N", "multisampling samples per pixel (0..16)"},
        {"--null-renderer", "", "headless without any GL context"},
        {"--data-dir", "DIR", "folder for the save file and preferences"},
        {"--assets", "DIR", "the game's asset folder"},
    };
    return rows;
}

// The result points into rows, so it is good only while that vector lives unchanged. ShellOptions'
// static table meets this.
const OptionRow* FindOption(const std::vector<OptionRow>& rows, std::string_view name) {
    for (const OptionRow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

std::string FormatOptionList(std::vector<OptionRow> rows) {
    // The stable sort brings groups together while rows of equal group keep their table order. The
    // vector is a copy, so the caller's order does not change.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OptionRow& a, const OptionRow& b) { return a.group < b.group; });
    std::string text;
    for (const OptionRow& row : rows) {
        std::string line = "  " + std::string(row.name);
        if (!row.argument.empty()) line += " " + std::string(row.argument);
        // Pads to the help column, or by two spaces when the name reaches too far. Testing the sum
        // first also keeps the unsigned subtraction from wrapping.
        line.append(line.size() + 2 > kHelpColumn ? 2 : kHelpColumn - line.size(), ' ');
        text += line + row.help + "\n";
    }
    return text;
}

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    AppOptions& options = line.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split at '='. From here on arg holds the bare
        // name, which the table lookup needs.
        if (arg.rfind("--", 0) == 0) {
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        // Takes the option's value from "=value" or from the next argument.
        const auto next = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            // Advancing i makes the main loop skip the value. Whatever comes next is taken, even
            // another option: "--frames --headless" tries to read "--headless" as a count and
            // fails.
            out = argv[++i];
            return true;
        };
        const auto bad = [&](const char* what) {
            line.error = "option " + arg + ": " + what;
            return line;
        };
        const OptionRow* row = FindOption(ShellOptions(), arg);
        if (!row) {
            // The untouched argv text is kept because arg has lost its "=value" part. A separate
            // value, as in "--mode 1", comes round as the next argument and is normally stored
            // right behind its name.
            line.extra.push_back(argv[i]);
            continue;
        }
        // An option with an argument takes its value; a switch ignores one given as "=value".
        std::string v;
        // The short circuit keeps a switch from calling next, so the argument after "--headless"
        // is still read on its own.
        const bool given = !row->argument.empty() && next(v);
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--null-renderer") {
            options.nullRenderer = true;
        } else if (arg == "--frames") {
            if (!given || !ParseInt(v, options.frames) || options.frames < 0)
                return bad("expects a frame count");
        } else if (arg == "--seconds") {
            if (!given || !ParseDouble(v, options.seconds) || options.seconds < 0.0)
                return bad("expects seconds");
        } else if (arg == "--seed") {
            std::uint64_t seed = 0;
            if (!given || !ParseUnsigned(v, seed)) return bad("expects an unsigned number");
            options.seed = seed;
        } else if (arg == "--screenshot") {
            options.screenshot = v;
            if (!given || options.screenshot.empty()) return bad("expects a file name");
            // A path the picture can never go to (a device, a folder) is refused before the run.
            OutputError refused;
            // An empty target means refusal, and the reason is then in refused.
            if (OutputTarget(options.screenshot, &refused).empty()) {
                line.error = "option --screenshot: " + refused.message;
                return line;
            }
        } else if (arg == "--assets") {
            options.assets = v;
            if (!given || options.assets.empty()) return bad("expects a folder");
        } else if (arg == "--data-dir") {
            options.dataDir = v;
            if (!given || options.dataDir.empty()) return bad("expects a folder");
        } else if (arg == "--msaa") {
            long long samples = 0;
            // The range is checked in 64 bits before the cast to int; cast first, 4294967300 could
            // pass as 4.
            if (!given || !ParseInt(v, samples) || samples < 0 || samples > 16)
                return bad("expects samples per pixel (0..16)");
            options.msaa = static_cast<int>(samples);
        } else if (arg == "--width" || arg == "--height") {
            long long size = 0;
            if (!given || !ParseInt(v, size) || size < 16 || size > 16384)
                return bad("expects a size in pixels (16..16384)");
            (arg == "--width" ? options.width : options.height) = static_cast<int>(size);
            options.sizeGiven = true;
        }
    }
    // An offscreen picture has no display to bound it: 16384 x 16384 would take gigabytes and
    // minutes before the first step. 4096 x 4096 holds a 4K picture either way up.
    if (options.headless && static_cast<long long>(options.width) * options.height >
                                static_cast<long long>(kMaxOffscreenSide) * kMaxOffscreenSide) {
        // The check comes after the loop because --headless may follow the sizes. It bounds the
        // area, not each side: with a side limit of 4096, 8192 x 2048 just fits and 8192 x 4096
        // does not.
        line.error = "options --width and --height: a headless picture has at most " +
                     std::to_string(kMaxOffscreenSide) + " x " + std::to_string(kMaxOffscreenSide) +
                     " pixels' worth";
    }
    return line;
}

// The first match decides, even if a later one also has a value. "--name=" yields an empty string,
// while a bare name at the very end yields nullopt, though HasOption still reports it.
std::optional<std::string> OptionValue(const std::vector<std::string>& args,
                                       std::string_view name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == name) {
            if (i + 1 < args.size()) return args[i + 1];
            return std::nullopt;
        }
        // The bare name was handled above, so a match here has '=' after the name, and the extra 1
        // skips it: "--mode=1" gives "1".
        if (NamesOption(arg, name)) return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

bool HasOption(const std::vector<std::string>& args, std::string_view name) {
    for (const std::string& arg : args)
        if (NamesOption(arg, name)) return true;
    return false;
}

}  // namespace engine
