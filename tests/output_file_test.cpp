// Output files: what may be at the path beforehand, what is refused and left as it was, and a
// write that fails part-way leaving the old file and a reason.
#include <gtest/gtest.h>

#if !defined(_WIN32)
// Devices, pipes, links, file modes and a size limit (setrlimit) in the way of a write are
// POSIX things: those tests are for POSIX systems.
#include <sys/resource.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "TestWorld.h"
#include "engine/platform/OutputFile.h"

namespace {

using testing_support::ReadText;

namespace fs = std::filesystem;

// Files in dir other than the expected ones: a temporary left behind shows here.
int Entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testing_support::MakeTempDir("output"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
};

#if !defined(_WIN32)
TEST_F(OutputFileTest, WritesRegularFilesAndRefusesAnythingElseUntouched) {
    struct Case {
        const char* what;
        // Prepares dir and returns the path to write.
        std::function<std::string()> setUp;
        int refusedWith;  // 0: written
        // Checks what is at the path afterwards.
        std::function<void(const std::string&)> check;
    };
    const auto holdsNew = [](const std::string& p) { EXPECT_EQ(ReadText(p), "new"); };
    const Case cases[] = {
        {"a new file", [&] { return dir + "/a.txt"; }, 0, holdsNew},
        {"a file replaced, its permissions kept",
         [&] {
             std::ofstream(dir + "/a.txt") << "old";
             ::chmod((dir + "/a.txt").c_str(), 0600);
             return dir + "/a.txt";
         },
         0,
         [&](const std::string& p) {
             EXPECT_EQ(ReadText(p), "new");
             EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_read | fs::perms::owner_write);
         }},
        {"a link to a file: the file replaced, the link kept",
         [&] {
             std::ofstream(dir + "/real.txt") << "old";
             fs::create_symlink("real.txt", dir + "/link.txt");
             return dir + "/link.txt";
         },
         0,
         [&](const std::string& p) {
             EXPECT_TRUE(fs::is_symlink(p));
             EXPECT_EQ(ReadText(dir + "/real.txt"), "new");
         }},
        {"a device", [] { return std::string("/dev/null"); }, EINVAL,
         [](const std::string& p) { EXPECT_TRUE(fs::is_character_file(p)); }},
        {"a pipe",
         [&] {
             ::mkfifo((dir + "/pipe").c_str(), 0644);
             return dir + "/pipe";
         },
         EINVAL, [](const std::string& p) { EXPECT_TRUE(fs::is_fifo(p)); }},
        {"a folder",
         [&] {
             fs::create_directory(dir + "/sub");
             return dir + "/sub";
         },
         EISDIR, [](const std::string& p) { EXPECT_TRUE(fs::is_empty(p)); }},
        {"a link to a folder",
         [&] {
             fs::create_directory(dir + "/sub");
             fs::create_directory_symlink("sub", dir + "/link");
             return dir + "/link";
         },
         EISDIR, [&](const std::string&) { EXPECT_TRUE(fs::is_empty(dir + "/sub")); }},
        {"a link that leads nowhere",
         [&] {
             fs::create_symlink("gone.txt", dir + "/link.txt");
             return dir + "/link.txt";
         },
         EINVAL, [&](const std::string&) { EXPECT_FALSE(fs::exists(dir + "/gone.txt")); }},
        {"a missing folder", [&] { return dir + "/none/a.txt"; }, ENOENT,
         [&](const std::string&) { EXPECT_FALSE(fs::exists(dir + "/none")); }},
        {"a folder that is a file",
         [&] {
             std::ofstream(dir + "/file") << "old";
             return dir + "/file/a.txt";
         },
         ENOTDIR, [&](const std::string&) { EXPECT_EQ(ReadText(dir + "/file"), "old"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = c.setUp();
        const int before = Entries(dir);
        engine::OutputError error;
        const bool written = engine::WriteOutputFile(path, "new", 3, &error);
        EXPECT_EQ(written, c.refusedWith == 0) << c.what << ": " << error.message;
        if (!written) {
            EXPECT_EQ(error.code, c.refusedWith) << c.what << ": " << error.message;
            EXPECT_NE(error.message.find(path), std::string::npos) << error.message;
            // Refused before anything was made.
            EXPECT_EQ(Entries(dir), before) << c.what;
        }
        c.check(path);
    }
}
#endif

// A file written in pieces: the pieces so far sit in the temporary file until it is put in
// place whole; one left unfinished goes and leaves the old file.
TEST_F(OutputFileTest, PiecesGoToATemporaryFileUntilCommitted) {
    const std::string path = dir + "/rec.txt";
    std::ofstream(path) << "old";
    engine::OutputError error;
    auto file = engine::OutputFile::Create(path, &error);
    ASSERT_TRUE(file) << error.message;
    // A second writer of the same file in this process gets its own temporary.
    auto second = engine::OutputFile::Create(path, &error);
    ASSERT_TRUE(second);
    EXPECT_NE(second->temporaryPath(), file->temporaryPath());
    second.reset();
    EXPECT_TRUE(file->Write("line 1\n"));
    EXPECT_EQ(ReadText(file->temporaryPath()), "line 1\n");
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_TRUE(file->Write("line 2\n"));
    EXPECT_TRUE(file->Commit(&error)) << error.message;
    EXPECT_EQ(ReadText(path), "line 1\nline 2\n");
    EXPECT_EQ(Entries(dir), 1);

    auto unfinished = engine::OutputFile::Create(path, &error);
    ASSERT_TRUE(unfinished);
    unfinished->Write("half");
    unfinished.reset();
    EXPECT_EQ(ReadText(path), "line 1\nline 2\n");
    EXPECT_EQ(Entries(dir), 1);
}

#if !defined(_WIN32)
// The system stops the writes part-way (as a full disk does; here a file size limit, which
// stops root too): the failure is kept, later writes are skipped, the commit reports it, the old
// file stays and no temporary is left.
TEST_F(OutputFileTest, AWriteThatFailsPartWayLeavesTheOldFileAndAReason) {
    const std::string path = dir + "/rec.txt";
    std::ofstream(path) << "old";
    engine::OutputError error;
    std::unique_ptr<engine::OutputFile> file;
    bool firstWrite = false, laterWrite = true, committed = true;
    {
        const testing_support::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.set());
        file = engine::OutputFile::Create(path, &error);
        if (file) {
            firstWrite = file->Write(std::string(60, 'a'));
            laterWrite = file->Write(std::string(60, 'b'));
            file->Write("c");
            committed = file->Commit(&error);
        }
    }
    ASSERT_TRUE(file);
    EXPECT_TRUE(firstWrite);
    EXPECT_FALSE(laterWrite);
    EXPECT_TRUE(file->failed());
    EXPECT_FALSE(committed);
    EXPECT_EQ(error.code, EFBIG);
    EXPECT_NE(error.message.find("cannot write " + path), std::string::npos) << error.message;
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(Entries(dir), 1);
}
#endif

// A disk that reports its failure only when the file is flushed or closed: the commit fails with
// that reason, the old file stays and no temporary is left.
TEST_F(OutputFileTest, AFailedFlushOrCloseIsAFailedWrite) {
    const std::string path = dir + "/sum.json";
    using Call = int (*)(int);
    const Call full = [](int) {
        errno = ENOSPC;
        return -1;
    };
    const Call failingClose = [](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    };
    const struct {
        Call flush, close;
        int code;
    } cases[] = {{full, nullptr, ENOSPC}, {nullptr, failingClose, EIO}};
    for (const auto& c : cases) {
        std::ofstream(path) << "old";
        engine::OutputFile::flushCall = c.flush;
        engine::OutputFile::closeCall = c.close;
        engine::OutputError error;
        const bool written = engine::WriteOutputFile(path, "new", 3, &error);
        engine::OutputFile::flushCall = nullptr;
        engine::OutputFile::closeCall = nullptr;
        EXPECT_FALSE(written);
        EXPECT_EQ(error.code, c.code) << error.message;
        EXPECT_EQ(ReadText(path), "old");
        EXPECT_EQ(Entries(dir), 1);
    }
}

}  // namespace
