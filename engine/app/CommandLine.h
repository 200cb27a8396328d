// The engine's part of the command line: the options the shell reads itself, and everything else
// kept in order for the game (--mode, --bot, ...). Reading it starts nothing and touches no file
// beyond asking whether a --screenshot path could ever be written.
//
// The options are rows of a table (ShellOptions) that the parser reads and --help prints beside
// the game's own rows; each is given as "--name value" or "--name=value".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AppOptions {
    bool headless = false;
    // Frames to run; negative for no limit.
    long long frames = -1;
    // Seconds of frame time to run (real time in windowed runs); negative for no limit.
    double seconds = -1.0;
    std::optional<std::uint64_t> seed;
    std::string screenshot;
    std::string dataDir;
    // The asset folder; empty to look next to the executable, then in the installed data folder.
    std::string assets;
    bool nullRenderer = false;
    int width = 540;
    int height = 960;
    // Set when --width or --height was given: that size wins over the remembered one.
    bool sizeGiven = false;
    // Samples per pixel for smooth 3D edges; 0 turns multisampling off. Negative: chosen by the
    // "quality" preference and the driver (engine/render/RenderQuality.h): 4 on a GPU, none on a
    // software rasterizer or in headless runs that write no --screenshot.
    int msaa = -1;
};

// Headless runs: --width x --height at most this squared.
inline constexpr int kMaxOffscreenSide = 4096;

// Where --help lists an option: the groups in this order, each row of a group in the order its
// table gives it.
enum class OptionGroup { Start, Run, Game, Information };

// One option as the parser reads it and --help lists it: its name, the name of its value (empty
// for a switch), what it does in a few words, and its group.
struct OptionRow {
    std::string_view name;
    std::string_view argument;
    std::string help;
    OptionGroup group = OptionGroup::Run;
};

// The shell's own options. ParseCommandLine reads these and keeps every other argument.
const std::vector<OptionRow>& ShellOptions();
// The row of `rows` named `name`, or nullptr.
const OptionRow* FindOption(const std::vector<OptionRow>& rows, std::string_view name);
// The option list as --help prints it: by group, a line a row, its name and argument indented by
// two and its help from column kHelpColumn on (two spaces after a name that reaches it).
inline constexpr std::size_t kHelpColumn = 24;
std::string FormatOptionList(std::vector<OptionRow> rows);

struct CommandLine {
    AppOptions options;
    // Arguments the shell does not know, in their order ("--mode", "1", ...).
    std::vector<std::string> extra;
    // Why the command line could not be read; empty when it could.
    std::string error;
};

// Reads argv[1..argc). Stops at the first option it cannot read, with error set.
CommandLine ParseCommandLine(int argc, char** argv);

// The value of an option among args given as "--name value" or "--name=value".
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::string_view name);
// Whether args hold the option, as "--name" or "--name=value".
bool HasOption(const std::vector<std::string>& args, std::string_view name);

}  // namespace engine
