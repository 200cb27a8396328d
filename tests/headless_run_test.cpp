// The headless run as a tool sees it: its options, the summary and trace it writes, the board
// check, and the seed that lets any run be replayed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "headless/GameRun.h"

namespace {

using testing_support::JsonField;
using testing_support::ReadText;

bool Digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

int RunBinary(const std::string& dir, const std::string& args) {
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --null-renderer --data-dir '" + dir + "' " + args +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRun, OptionsAreReadOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<SpawnControllerType> mode;
        bool bot, check;
        std::string summary, trace, error;
    };
    const Case cases[] = {
        {{}, true, std::nullopt, false, false, "", "", ""},
        {{"--mode", "time-trial", "--bot", "--check"},
         true,
         SpawnControllerType::TIME_CHALLENGE,
         true,
         true,
         "",
         "",
         ""},
        {{"--mode=brick-pick", "--summary=-", "--trace", "t.jsonl"},
         true,
         SpawnControllerType::BRICK_PICK,
         false,
         false,
         "-",
         "t.jsonl",
         ""},
        {{"--mode", "survival"}, true, SpawnControllerType::SURVIVAL, false, false, "", "", ""},
        {{"--mode", "tetris"}, false, std::nullopt, false, false, "", "", "unknown mode"},
        {{"--summary"}, false, std::nullopt, false, false, "", "", "needs a value"},
        {{"--trace="}, false, std::nullopt, false, false, "", "", "needs a value"},
        {{"--fast"}, false, std::nullopt, false, false, "", "", "unknown option"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        const auto options = ParseGameRunOptions(c.args, &error);
        ASSERT_EQ(options.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(options->mode, c.mode);
        EXPECT_EQ(options->bot, c.bot);
        EXPECT_EQ(options->check, c.check);
        EXPECT_EQ(options->summary, c.summary);
        EXPECT_EQ(options->trace, c.trace);
    }
}

// The README holds --help's text exactly, between its markers, and its table of details names
// only options --help lists; --version names the newest release of the AppStream metadata; both
// answer on standard output with exit code 0 and start nothing, so no data folder is made.
TEST(HeadlessRun, HelpIsTheReadmesOptionListAndVersionTheNewestRelease) {
    const std::string dir = testing_support::MakeTempDir("help");
    const std::string dataDir = dir + "/data";
    const auto answer = [&](const std::string& option, int* code) {
        const std::string out = dir + "/out.txt";
        const std::string command = std::string("'") + QUADRELLE_BINARY + "' --data-dir '" +
                                    dataDir + "' " + option + " >'" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return ReadText(out);
    };

    int code = -1;
    const std::string help = answer("--help", &code);
    EXPECT_EQ(code, 0) << help;
    const std::string readmeText = ReadText(std::string(QUADRELLE_SOURCE_DIR) + "/README.md");
    const std::string opening = "<!-- help-begin -->\n```text\n",
                      closing = "```\n<!-- help-end -->";
    const std::size_t from = readmeText.find(opening), to = readmeText.find(closing);
    ASSERT_NE(from, std::string::npos) << "README.md has no " << opening;
    ASSERT_NE(to, std::string::npos) << "README.md has no " << closing;
    ASSERT_LT(from, to);
    EXPECT_EQ(readmeText.substr(from + opening.size(), to - from - opening.size()), help)
        << "README.md's option list is not what --help prints; between its markers it should "
           "read:\n"
        << opening << help << closing;

    std::istringstream readme(readmeText);
    int documented = 0;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| `--", 0) != 0) continue;
        const std::string cell = line.substr(0, line.find(" |", 2));
        for (std::size_t at = cell.find("--"); at != std::string::npos;
             at = cell.find("--", at + 2)) {
            std::size_t end = at + 2;
            while (end < cell.size() &&
                   (std::islower(static_cast<unsigned char>(cell[end])) || cell[end] == '-'))
                ++end;
            const std::string option = cell.substr(at, end - at);
            ++documented;
            EXPECT_NE(help.find(" " + option + " "), std::string::npos) << option;
        }
    }
    EXPECT_GE(documented, 20) << "the README's table was not found";

    const std::string metainfo = ReadText(std::string(QUADRELLE_SOURCE_DIR) +
                                          "/dist/linux/org.quadrelle.Quadrelle.metainfo.xml");
    const std::string tag = "<release version=\"";
    const std::size_t at = metainfo.find(tag);
    ASSERT_NE(at, std::string::npos);
    const std::string release =
        metainfo.substr(at + tag.size(), metainfo.find('"', at + tag.size()) - at - tag.size());
    EXPECT_EQ(answer("--version", &code), "quadrelle " + release + "\n");
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir));
}

// A seeded bot game's summary counts agree with the events of its trace, and its seed comes back
// in full. The seed is fixed so that the game is sure to hold a batch of several lines.
TEST(HeadlessRun, TheSummaryAgreesWithTheTrace) {
    const std::string dir = testing_support::MakeTempDir("run");
    ASSERT_EQ(RunBinary(dir + "/a",
                        "--bot --mode survival --seconds 40 --check --seed 12345678901"
                        " --summary '" +
                            dir + "/a.json' --trace '" + dir + "/a.jsonl'"),
              0);
    const std::string summary = ReadText(dir + "/a.json");
    EXPECT_EQ(JsonField(summary, "seed"), "12345678901");
    EXPECT_EQ(JsonField(summary, "mode"), "\"survival\"");

    int batches = 0, lines = 0, score = 0, levels = 0;
    std::ifstream trace(dir + "/a.jsonl");
    for (std::string event; std::getline(trace, event);) {
        if (JsonField(event, "event") == "\"removal\"") {
            ++batches;
            lines += std::stoi(JsonField(event, "lines"));
            score += std::stoi(JsonField(event, "scoreDelta"));
        } else if (JsonField(event, "event") == "\"level\"") {
            ++levels;
        }
    }
    ASSERT_GT(batches, 0);
    ASSERT_NE(batches, lines) << "pick a seed whose game has a batch of several lines";
    EXPECT_EQ(JsonField(summary, "batches"), std::to_string(batches));
    EXPECT_EQ(JsonField(summary, "linesRemoved"), std::to_string(lines));
    EXPECT_EQ(JsonField(summary, "score"), std::to_string(score));
    EXPECT_EQ(JsonField(summary, "level"), std::to_string(1 + levels));
    EXPECT_EQ(JsonField(summary, "frames"), "2400");
    std::filesystem::remove_all(dir);
}

// An unseeded bot game reports the seed it picked, in full, and that seed plays the same game
// again.
TEST(HeadlessRun, AnUnseededRunReplaysFromTheSeedItReports) {
    const std::string dir = testing_support::MakeTempDir("run");
    const std::string game = "--bot --mode survival --seconds 20";
    ASSERT_EQ(RunBinary(dir + "/a", game + " --summary '" + dir + "/a.json'"), 0);
    const std::string summary = ReadText(dir + "/a.json");
    const std::string seed = JsonField(summary, "seed");
    ASSERT_TRUE(Digits(seed)) << summary;
    ASSERT_EQ(RunBinary(dir + "/b", game + " --seed " + seed + " --summary '" + dir + "/b.json'"),
              0);
    EXPECT_EQ(ReadText(dir + "/b.json"), summary);
    std::filesystem::remove_all(dir);
}

// Runs the binary headless with args through /bin/sh (prefix goes before it: variables, a
// limit) and returns the exit code. Standard error comes back through a pipe, which no file
// size limit of the run stops.
int RunShell(const std::string& prefix, const std::string& dir, const std::string& args,
             std::string* errors) {
    const std::string err = dir + "/stderr.txt", status = dir + "/status.txt";
    const std::string command = "( (" + prefix + " SDL_AUDIODRIVER=dummy exec '" +
                                QUADRELLE_BINARY + "' --headless --null-renderer --data-dir '" +
                                dir + "/data' " + args + " 2>&1 >/dev/null); echo $? >'" + status +
                                "' ) | cat >'" + err + "'";
    if (std::system(command.c_str()) != 0) return -1;
    *errors = ReadText(err);
    const std::string code = ReadText(status);
    return Digits(code.substr(0, code.find('\n'))) ? std::stoi(code) : -1;
}

// The error lines of a run's log.
std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("[error]") != std::string::npos) lines.push_back(line);
    return lines;
}

// An output path that is not a regular file (nor a link to one) is refused before the run, with
// exit code 2 and one line naming the option, and left as it was. "-" still means standard
// output.
TEST(HeadlessRun, OutputPathsThatAreNotRegularFilesAreRefused) {
    const std::string dir = testing_support::MakeTempDir("outputs");
    std::filesystem::create_directories(dir + "/folder");
    std::filesystem::create_symlink(dir + "/gone.txt", dir + "/dangling");
    const std::pair<std::string, std::string> cases[] = {
        {"--screenshot", "/dev/null"},
        {"--summary", dir + "/folder"},
        {"--record", dir + "/dangling"},
        {"--trace", "/dev/null"},
        {"--summary", dir + "/no/such/folder.json"},
    };
    for (const auto& [option, path] : cases) {
        std::string log;
        EXPECT_EQ(RunShell("", dir, "--frames 3 " + option + " '" + path + "'", &log), 2)
            << option << " " << path;
        const std::vector<std::string> errors = ErrorLines(log);
        ASSERT_EQ(errors.size(), 1u) << log;
        EXPECT_NE(errors[0].find(option), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/folder"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/gone.txt"));

    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --null-renderer --frames 3 --data-dir '" + dir +
                                "/data' --summary - 2>/dev/null";
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    char buffer[256] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, out);
    EXPECT_EQ(::pclose(out), 0);
    EXPECT_EQ(std::string(buffer, got).rfind("{\"mode\":", 0), 0u) << buffer;
    std::filesystem::remove_all(dir);
}

// Writes that the system refuses (a file size limit of nothing stands in for a full disk, and
// stops root too) end the run with exit code 1 and one line for each file, and every file keeps
// what it held before.
TEST(HeadlessRun, AFullDiskEndsTheRunWithCode1AndKeepsTheOldFiles) {
    const std::string dir = testing_support::MakeTempDir("full");
    const char* files[] = {"rec.txt", "sum.json", "trace.jsonl"};
    for (const char* f : files) std::ofstream(dir + "/" + f) << "old";
    std::string log;
    const int code =
        RunShell("trap '' XFSZ; ulimit -f 0;", dir,
                 "--bot --mode standard --seconds 20 --seed 1 --record '" + dir +
                     "/rec.txt' --summary '" + dir + "/sum.json' --trace '" + dir + "/trace.jsonl'",
                 &log);
    EXPECT_EQ(code, 1) << log;
    for (const char* option :
         {"--record: cannot write", "--summary: cannot write", "--trace: cannot write"})
        EXPECT_NE(log.find(option), std::string::npos) << option << "\n" << log;
    for (const char* f : files) EXPECT_EQ(ReadText(dir + "/" + f), "old") << f;
    // Standard output on a full device: the summary did not arrive.
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --null-renderer --frames 3 --data-dir '" + dir +
                                "/data' --summary - >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    std::filesystem::remove_all(dir);
}

// A headless run opens nothing outside: RATE NOW in the exit flow notes the store page in the log
// and quits as a windowed run does, and no browser is started (a stand-in for the system's link
// opener first on PATH would leave a mark).
TEST(HeadlessRun, TheRateFlowOpensNoBrowser) {
    const std::string dir = testing_support::MakeTempDir("rate");
    std::filesystem::create_directories(dir + "/bin");
    for (const char* opener : {"xdg-open", "gio", "kde-open", "gnome-open", "sensible-browser"}) {
        const std::string path = dir + "/bin/" + opener;
        std::ofstream(path) << "#!/bin/sh\necho \"$@\" >> '" << dir << "/opened'\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Back opens the exit dialog; Down and Return press RATE QUADRELLE, Return then RATE NOW.
    std::ofstream(dir + "/rate.txt") << "1.0 back\n2.0 key Down\n2.5 key Return\n4.0 key Return\n";
    std::string log;
    EXPECT_EQ(
        RunShell("PATH='" + dir + "/bin':\"$PATH\"", dir,
                 "--seconds 30 --script '" + dir + "/rate.txt' --summary '" + dir + "/sum.json'",
                 &log),
        0)
        << log;
    EXPECT_NE(log.find("not opening https://play.google.com/store/apps/details?id="),
              std::string::npos)
        << log;
    EXPECT_FALSE(std::filesystem::exists(dir + "/opened")) << ReadText(dir + "/opened");
    // The run ended by quitting, long before its 30 seconds.
    const std::string frames = JsonField(ReadText(dir + "/sum.json"), "frames");
    ASSERT_TRUE(Digits(frames));
    EXPECT_LT(std::stoi(frames), 1800);
    std::filesystem::remove_all(dir);
}

}  // namespace
