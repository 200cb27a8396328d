// The operating-system seam (engine/platform/System.h) and what stands on it: replacing a file
// that exists, the lock between writers, process liveness, UTC time, bytes kept as they are,
// and the desktop form of the shaders. Nothing here needs a POSIX shell, so it runs on every
// system the game builds for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/GLApi.h"
#include "engine/platform/OutputFile.h"
#include "engine/platform/System.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary directory. Read and
// Write open files in binary mode, so what a test compares is the bytes on disk with no line-end
// translation by the stream.
class PlatformSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart, and the test name keeps
        // the tests of one run apart.
        dir = fs::temp_directory_path() /
              ("quadrelle-system-" + std::to_string(engine::os::ProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was killed may have left a folder of this very
        // name; its files would upset the counts from Entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a folder that cannot be cleared does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Counts what lies directly in dir, whatever its name, so a result of 1 after writing one file
    // means nothing else was left there.
    int Entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
};

// The C library keeps its own reading of TZ; a change to the variable is sure to count only once
// this has run, so it follows both the change and the restore.
void ResetTimeZone() {
#if defined(_WIN32)
    _tzset();
#else
    tzset();
#endif
}

// Line ends, a NUL and the byte that ends a text-mode read on Windows: a file opened in text
// mode would change or cut these.
const std::string kBinary = std::string(
                                "a\nb\r\nc\x1a"
                                "d",
                                8) +
                            std::string(1, '\0') + "\xff";

TEST_F(PlatformSystemTest, MoveOverReplacesAnExistingFileAndRefusesAMissingOne) {
    const std::string from = Path("new"), to = Path("target");
    Write(from, "new");
    Write(to, "old");
    ASSERT_EQ(engine::os::MoveOver(from, to), 0);
    EXPECT_EQ(Read(to), "new");
    EXPECT_FALSE(fs::exists(from));

    // Cleared first, so that ENOENT below can only come from this call and not from an earlier
    // one.
    errno = 0;
    EXPECT_EQ(engine::os::MoveOver(Path("missing"), to), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Read(to), "new");
}

TEST_F(PlatformSystemTest, AtomicWritesReplaceEarlierOnesByteForByte) {
    const std::string path = Path("save.dat");
    // The order matters: the first write finds no file, the second replaces text with the ten
    // bytes of kBinary, and the third replaces those with nothing, which would show any old bytes
    // left at the end. The length has to come from size(), since kBinary holds a NUL as its ninth
    // byte.
    for (const std::string& contents : {std::string("first"), kBinary, std::string()}) {
        std::string why;
        ASSERT_TRUE(engine::WriteFileAtomic(path, contents.data(), contents.size(), &why)) << why;
        EXPECT_EQ(Read(path), contents);
        const auto back = engine::ReadFileBytes(path);
        // An empty file must come back as a value of length zero, distinct from a read that gave
        // no value.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::string(back->begin(), back->end()), contents);
    }
    engine::OutputError error;
    ASSERT_TRUE(engine::WriteOutputFile(path, kBinary.data(), kBinary.size(), &error))
        << error.message;
    EXPECT_EQ(Read(path), kBinary);
    EXPECT_EQ(Entries(), 1) << "a temporary file was left beside the target";
}

TEST_F(PlatformSystemTest, TheLockKeepsASecondHolderOutUntilTheFirstCloses) {
    const std::string path = Path("lockfile");
    Write(path, "");
    // Two separate opens in one process: the lock must belong to the open file, because one owned
    // by the whole process, like a POSIX fcntl lock, would let the second descriptor in.
    const int first = ::open(path.c_str(), O_RDWR | engine::os::kOpenBinary);
    const int second = ::open(path.c_str(), O_RDWR | engine::os::kOpenBinary);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_EQ(engine::os::TryLockExclusive(first), 0);
    errno = 0;
    EXPECT_EQ(engine::os::TryLockExclusive(second), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(first);
    // No unlock call is made: closing the first descriptor is enough to free the lock.
    EXPECT_EQ(engine::os::TryLockExclusive(second), 0);
    ::close(second);

    // The FileLock built on it: a second one on the same path waits out its time.
    engine::FileLock held(Path("data"), std::chrono::milliseconds(1000));
    // This lock lives to the end of the test, so the 20 ms wait below cannot end by getting it.
    ASSERT_TRUE(held.held());
    std::string why;
    engine::FileLock waiting(Path("data"), std::chrono::milliseconds(20), &why);
    EXPECT_FALSE(waiting.held());
    EXPECT_TRUE(waiting.timedOut()) << why;
}

TEST_F(PlatformSystemTest, ProcessLivenessAndTheSweepOfLeftoverTemporaries) {
    // No system hands out this id: Linux stops at 2^22, and Windows ids are multiples of 4.
    constexpr int kNoSuchProcess = 999999997;
    EXPECT_FALSE(engine::os::ProcessGone(engine::os::ProcessId()));
    EXPECT_TRUE(engine::os::ProcessGone(kNoSuchProcess));

    const std::string path = Path("save.dat");
    Write(path, "kept");
    // A temporary's name is the target's name, ".tmp." and its writer's process id. The sweep
    // takes this one because that process is gone, and leaves the next because its ending is no
    // id.
    Write(path + ".tmp." + std::to_string(kNoSuchProcess), "left by a killed writer");
    Write(path + ".tmp.notanumber", "not ours");
    EXPECT_EQ(engine::RemoveStaleTemporaryFiles(path), 1);
    EXPECT_FALSE(fs::exists(path + ".tmp." + std::to_string(kNoSuchProcess)));
    EXPECT_TRUE(fs::exists(path + ".tmp.notanumber"));
    EXPECT_EQ(Read(path), "kept");
}

TEST(PlatformTime, UtcTimeShowsTheEpochAndALeapDayWhateverTheLocalZone) {
    // Five hours east of UTC, so that a local time shows in every field checked.
    const char* zone = std::getenv("TZ");
    // Copied because changing the environment may invalidate the text getenv returned; afterwards
    // the pointer only tells whether TZ was set at all.
    const std::string savedZone = zone ? zone : "";
    // In a POSIX TZ string the sign is reversed: -5 means five hours ahead of UTC.
    testing_support::SetEnv("TZ", "QDT-5");
    ResetTimeZone();
    struct Case {
        std::time_t t;
        int year, month, day, hour, minute, second;
    };
    // tm counts years from 1900 and months from 0, so 100, 1, 29 is 29 February 2000. 951782400 is
    // that day's midnight in UTC, and 3723 = 3600 + 2 * 60 + 3 adds 01:02:03. Local time would
    // give hours 5 and 6 instead of 0 and 1.
    for (const Case& c :
         {Case{0, 70, 0, 1, 0, 0, 0}, Case{951782400 + 3723, 100, 1, 29, 1, 2, 3}}) {
        std::tm utc{};
        ASSERT_TRUE(engine::os::UtcTime(c.t, utc));
        EXPECT_EQ(utc.tm_year, c.year);
        EXPECT_EQ(utc.tm_mon, c.month);
        EXPECT_EQ(utc.tm_mday, c.day);
        EXPECT_EQ(utc.tm_hour, c.hour);
        EXPECT_EQ(utc.tm_min, c.minute);
        EXPECT_EQ(utc.tm_sec, c.second);
    }
    if (zone)
        testing_support::SetEnv("TZ", savedZone.c_str());
    else
        testing_support::UnsetEnv("TZ");
    ResetTimeZone();
}

TEST(DesktopShaders, TheVersionLineAloneChanges) {
    struct Case {
        const char* source;
        const char* desktop;
    };
    // The directive may follow blank space and may end in a carriage return or at the end of the
    // text, and what surrounds it stays as it was. A longer word such as "esx", a desktop version
    // line, or the directive inside a comment after code leaves the source unchanged.
    for (const Case& c : {
             Case{"#version 300 es\nprecision mediump float;\nvoid main() {}\n",
                  "#version 330 core\nprecision mediump float;\nvoid main() {}\n"},
             Case{"\n  #version 300 es\r\nin vec3 p;", "\n  #version 330 core\r\nin vec3 p;"},
             Case{"#version 300 es", "#version 330 core"},
             Case{"#version 300 esx\n", "#version 300 esx\n"},
             Case{"#version 330 core\n", "#version 330 core\n"},
             Case{"void main() {} // #version 300 es", "void main() {} // #version 300 es"},
             Case{"", ""},
         })
        EXPECT_EQ(engine::DesktopShaderSource(c.source), c.desktop) << c.source;
}

// ES version strings open with "OpenGL ES" and desktop ones with the number itself; an empty
// string does not count as desktop.
TEST(DesktopShaders, TheVersionStringTellsDesktopFromEs) {
    EXPECT_FALSE(engine::IsDesktopGLVersion("OpenGL ES 3.0 Mesa 22.3.6"));
    EXPECT_FALSE(engine::IsDesktopGLVersion("OpenGL ES 3.2 NVIDIA 535.54"));
    EXPECT_FALSE(engine::IsDesktopGLVersion(""));
    EXPECT_TRUE(engine::IsDesktopGLVersion("4.5 (Core Profile) Mesa 22.3.6"));
    EXPECT_TRUE(engine::IsDesktopGLVersion("3.3.0 NVIDIA 535.54"));
}

}  // namespace
