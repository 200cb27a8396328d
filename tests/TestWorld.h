// Test fixture helpers: a clean world, a temporary data folder and fixed-step frames.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <random>
// std::system gives the command's exit code itself, for tests that skip such runs here but
// still compile.
#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
#endif

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"
#include "scenes/ProcessState.h"

namespace testing_support {

inline std::string MakeTempDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quadrelle-").string() + tag + "-XXXXXX";
#if defined(_WIN32)
    // No mkdtemp: a random name, made only if it was not there.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = pattern.substr(0, pattern.size() - 6);
        for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        std::error_code ec;
        if (std::filesystem::create_directory(name, ec)) return name;
    }
    return std::string();
#else
    char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
#endif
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

#if !defined(_WIN32)
// Another process holding the save lock of each of `paths` until Kill (or the end of the test);
// held() once the child has taken them all.
class LockHolder {
public:
    explicit LockHolder(const std::vector<std::string>& paths) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<std::unique_ptr<engine::FileLock>> locks;
            bool all = true;
            for (const std::string& path : paths) {
                locks.push_back(
                    std::make_unique<engine::FileLock>(path, std::chrono::milliseconds(0)));
                all = all && locks.back()->held();
            }
            const char held = all ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            for (;;) ::pause();
        }
        char held = 0;
        if (pid_ > 0 && ::read(ready[0], &held, 1) == 1) held_ = held == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() { Kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }
    // Ends the holder without letting it unlock by itself; true once it is gone.
    bool Kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        const bool reaped = ::waitpid(pid_, nullptr, 0) == pid_;
        pid_ = -1;
        return reaped;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// While it lives, this process may write files of at most `bytes` (a full disk that stops root
// too); a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set() const { return set_; }

private:
    struct rlimit saved_ {};
    void (*oldSignal_)(int);
    bool set_ = false;
};
#endif

}  // namespace testing_support
