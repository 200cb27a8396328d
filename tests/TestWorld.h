// Test fixture helpers: a clean world, a temporary data folder and fixed-step frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"
#include "scenes/ProcessState.h"

namespace testing_support {

inline std::string MakeTempDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quadrelle-").string() + tag +
                          "-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

inline void StepFrames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) {
        engine::World::Get().BeginFrame(dt);
        engine::World::Get().EndFrame();
    }
}

// Starts and ends each test with the process-wide state of a fresh process.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessStateForTests();
        dataDir = MakeTempDir("test");
        engine::DataPath::SetPersistentDataPath(dataDir);
    }
    void TearDown() override {
        ResetProcessStateForTests();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    std::string dataDir;
};

// The whole file as it is on disk ("" when it cannot be read).
inline std::string ReadText(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// The raw value of a field of a one-line JSON object ("" when absent): a string with its
// quotes, an array with its brackets, or a number or word.
inline std::string JsonField(const std::string& json, const std::string& key) {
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

}  // namespace testing_support
