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

std::string ReadText(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The raw value of a field of a one-line JSON object ("" when absent): a string with its
// quotes, an array with its brackets, or a number or word.
std::string Field(const std::string& json, const std::string& key) {
    const std::string name = "\"" + key + "\":";
    const std::size_t at = json.find(name);
    if (at == std::string::npos) return "";
    const std::size_t start = at + name.size();
    std::size_t end = start;
    if (json[start] == '"') {
        end = json.find('"', start + 1) + 1;
    } else if (json[start] == '[') {
        end = json.find(']', start) + 1;
    } else {
        end = json.find_first_of(",}", start);
    }
    return json.substr(start, end - start);
}

bool Digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    });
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
        {{"--mode", "time-trial", "--bot", "--check"}, true, SpawnControllerType::TIME_CHALLENGE,
         true, true, "", "", ""},
        {{"--mode=brick-pick", "--summary=-", "--trace", "t.jsonl"}, true,
         SpawnControllerType::BRICK_PICK, false, false, "-", "t.jsonl", ""},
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

// --help lists every option the README's command-line table documents and --version names the
// newest release of the AppStream metadata; both answer on standard output with exit code 0
// and start nothing, so no data folder is made.
TEST(HeadlessRun, HelpListsEveryDocumentedOptionAndVersionTheNewestRelease) {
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
    std::istringstream readme(ReadText(std::string(QUADRELLE_SOURCE_DIR) + "/README.md"));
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
    ASSERT_EQ(RunBinary(dir + "/a", "--bot --mode survival --seconds 40 --check --seed 12345678901"
                                    " --summary '" + dir + "/a.json' --trace '" + dir + "/a.jsonl'"),
              0);
    const std::string summary = ReadText(dir + "/a.json");
    EXPECT_EQ(Field(summary, "seed"), "12345678901");
    EXPECT_EQ(Field(summary, "mode"), "\"survival\"");

    int batches = 0, lines = 0, score = 0, levels = 0;
    std::ifstream trace(dir + "/a.jsonl");
    for (std::string event; std::getline(trace, event);) {
        if (Field(event, "event") == "\"removal\"") {
            ++batches;
            lines += std::stoi(Field(event, "lines"));
            score += std::stoi(Field(event, "scoreDelta"));
        } else if (Field(event, "event") == "\"level\"") {
            ++levels;
        }
    }
    ASSERT_GT(batches, 0);
    ASSERT_NE(batches, lines) << "pick a seed whose game has a batch of several lines";
    EXPECT_EQ(Field(summary, "batches"), std::to_string(batches));
    EXPECT_EQ(Field(summary, "linesRemoved"), std::to_string(lines));
    EXPECT_EQ(Field(summary, "score"), std::to_string(score));
    EXPECT_EQ(Field(summary, "level"), std::to_string(1 + levels));
    EXPECT_EQ(Field(summary, "frames"), "2400");
    std::filesystem::remove_all(dir);
}

// An unseeded bot game reports the seed it picked, in full, and that seed plays the same game again.
TEST(HeadlessRun, AnUnseededRunReplaysFromTheSeedItReports) {
    const std::string dir = testing_support::MakeTempDir("run");
    const std::string game = "--bot --mode survival --seconds 20";
    ASSERT_EQ(RunBinary(dir + "/a", game + " --summary '" + dir + "/a.json'"), 0);
    const std::string summary = ReadText(dir + "/a.json");
    const std::string seed = Field(summary, "seed");
    ASSERT_TRUE(Digits(seed)) << summary;
    ASSERT_EQ(RunBinary(dir + "/b", game + " --seed " + seed + " --summary '" + dir + "/b.json'"), 0);
    EXPECT_EQ(ReadText(dir + "/b.json"), summary);
    std::filesystem::remove_all(dir);
}

}  // namespace
