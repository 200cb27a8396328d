#include "engine/platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/System.h"

namespace engine {

namespace {

#if defined(_WIN32)
// Windows has no symbolic links that the C library shows, sockets in the file system, or file
// modes beyond read-only: a link is looked at as what it leads to.
int lstat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
#define S_ISLNK(mode) false
#define S_ISSOCK(mode) false
int fchmod(int, mode_t) {
    return 0;
}
char* realpath(const char* path, char* resolved) {
    return _fullpath(resolved, path, PATH_MAX);
}
#else
using ::fchmod;
using ::lstat;
using ::realpath;
#endif

bool SetError(OutputError* error, std::string message, int code) {
    if (error) *error = {std::move(message), code};
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// What is in the way, for a file that is not a regular one.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Refuses what is at path unless it is a regular file; a missing file is fine.
bool CheckInTheWay(const std::string& shown, const struct stat& info, OutputError* error) {
    if (S_ISREG(info.st_mode)) return true;
    return SetError(error, shown + " is " + KindName(info.st_mode) + ", not a regular file",
                    S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
}

}  // namespace

std::string OutputTarget(const std::string& path, OutputError* error) {
    if (path.empty()) {
        SetError(error, "no file name", ENOENT);
        return "";
    }
    std::string target = path;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char resolved[PATH_MAX];
            if (!realpath(path.c_str(), resolved)) {
                const int code = errno;
                SetError(error,
                         path + " is a link that leads nowhere (" + std::strerror(code) + ")",
                         EINVAL);
                return "";
            }
            target = resolved;
            if (::stat(target.c_str(), &info) != 0) {
                const int code = errno;
                SetError(error, "cannot look at " + target + ": " + std::strerror(code), code);
                return "";
            }
        }
        if (!CheckInTheWay(target == path ? path : path + " (a link to " + target + ")", info,
                           error))
            return "";
        return target;
    }
    if (errno != ENOENT) {
        const int code = errno;
        SetError(error, "cannot look at " + path + ": " + std::strerror(code), code);
        return "";
    }
    // A new file: its folder must be there to hold it.
    const std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &info) != 0) {
        const int code = errno;
        SetError(error, "no folder " + folder + " for " + path + ": " + std::strerror(code), code);
        return "";
    }
    if (!S_ISDIR(info.st_mode)) {
        SetError(error, folder + " is not a folder, so " + path + " cannot be made", ENOTDIR);
        return "";
    }
    return target;
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, OutputError* error) {
    std::string target = OutputTarget(path, error);
    if (target.empty()) return nullptr;
    std::unique_ptr<OutputFile> file(new OutputFile());
    file->path_ = path;
    file->target_ = std::move(target);
    // Another writer in this process may be writing the same target: the first free name.
    const std::string base = file->target_ + ".tmp." + std::to_string(os::ProcessId());
    for (int n = 0; n < 100 && file->fd_ < 0; ++n) {
        file->temp_ = n == 0 ? base : base + "." + std::to_string(n);
        // O_EXCL: never write through whatever someone left at the temporary name.
        file->fd_ = ::open(
            file->temp_.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | os::kOpenCloseOnExec | os::kOpenNoTty | os::kOpenBinary,
            0644);
        if (file->fd_ < 0 && errno != EEXIST) break;
    }
    if (file->fd_ < 0) {
        const int code = errno;
        file->temp_.clear();
        SetError(error, "cannot create a file beside " + path + ": " + std::strerror(code), code);
        return nullptr;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(file->target_.c_str(), &old) == 0) fchmod(file->fd_, old.st_mode & 07777);
    return file;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::Fail(const char* step) {
    if (failed_) return;
    const int code = errno;
    failed_ = true;
    error_ = {std::string("cannot ") + step + " " + path_ + ": " + std::strerror(code), code};
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write");
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::Commit(OutputError* error) {
    if (committed_) return true;
    if (fd_ >= 0 && !failed_ && (flushCall ? flushCall : os::FlushFile)(fd_) != 0) Fail("flush");
    if (fd_ >= 0) {
        // A full disk may show only here, when the last blocks reach it.
        if ((closeCall ? closeCall : ::close)(fd_) != 0) Fail("close");
        fd_ = -1;
    }
    if (!failed_) {
        // Something may have come in the way since the file was opened.
        struct stat info {};
        if (lstat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            failed_ = true;
            CheckInTheWay(target_, info, &error_);
        } else if (os::MoveOver(temp_, target_) != 0) {
            Fail("replace");
        }
    }
    if (failed_) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return SetError(error, error_.message, error_.code);
    }
    committed_ = true;
    // Makes the rename itself last.
    os::FlushFolder(FolderOf(target_));
    return true;
}

bool WriteOutputFile(const std::string& path, const void* data, std::size_t size,
                     OutputError* error) {
    std::unique_ptr<OutputFile> file = OutputFile::Create(path, error);
    if (!file) return false;
    file->Write(data, size);
    return file->Commit(error);
}

}  // namespace engine
