#include "engine/platform/FileUtil.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/System.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t maxSize,
                                                       std::string* errorOut) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        if (errorOut) *errorOut = why;
        return std::nullopt;
    };
    if (errorOut) errorOut->clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | os::kOpenNonBlock | os::kOpenCloseOnExec |
                                            os::kOpenNoTty | os::kOpenBinary);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return fail(std::strerror(errno));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxSize)
        return fail("larger than " + std::to_string(maxSize) + " bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than to the size seen: the file may grow meanwhile, and then the
    // limit still holds.
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize)
            return fail("larger than " + std::to_string(maxSize) + " bytes");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                     std::string* errorOut) {
    auto fail = [&](const char* step, const std::string& temp) {
        const std::string message = std::string(step) + " " + path + ": " + std::strerror(errno);
        if (errorOut) *errorOut = message;
        if (!temp.empty()) ::unlink(temp.c_str());
        return false;
    };
    const std::string temp = path + ".tmp." + std::to_string(os::ProcessId());
    const int fd = ::open(
        temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | os::kOpenCloseOnExec | os::kOpenBinary, 0644);
    if (fd < 0) return fail("cannot create temporary file for", "");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t w = ::write(fd, bytes + written, size - written);
        if (w < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("cannot write", temp);
        }
        written += static_cast<std::size_t>(w);
    }
    if (os::FlushFile(fd) != 0) {
        ::close(fd);
        return fail("cannot flush", temp);
    }
    if (::close(fd) != 0) return fail("cannot close", temp);
    if (os::MoveOver(temp, path) != 0) return fail("cannot replace", temp);
    // Make the rename itself durable.
    os::FlushFolder(std::filesystem::path(path).parent_path().string());
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".tmp.";
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int self = os::ProcessId();
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<int>(std::stol(digits));
        if (pid <= 0) continue;
        // This process writes nothing while it sweeps, so a file under its own number is a
        // leftover of an earlier process that had the same one. Another number counts as live
        // unless the system says no such process exists (a live one of another user answers EPERM).
        const bool writerGone = pid == self || os::ProcessGone(pid);
        if (!writerGone) continue;
        std::error_code removeError;
        if (std::filesystem::remove(entry.path(), removeError)) ++removed;
    }
    return removed;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds maxWait,
                   std::string* errorOut) {
    if (errorOut) errorOut->clear();
    const std::string lockPath = path + ".lock";
    // O_NONBLOCK: a pipe put at the lock path must not hang the open.
    const int fd = ::open(lockPath.c_str(),
                          O_RDWR | O_CREAT | os::kOpenCloseOnExec | os::kOpenNoTty |
                              os::kOpenNonBlock | os::kOpenBinary,
                          0644);
    if (fd < 0) {
        const int openErrno = errno;
        if (errorOut) *errorOut = "cannot open " + lockPath + ": " + std::strerror(openErrno);
        errno = openErrno;
        return;
    }
    // flock belongs to the open file, not the process, and ends with the holder. A short poll
    // rather than a blocking wait, so that a holder that hangs costs at most maxWait.
    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    for (;;) {
        if (os::TryLockExclusive(fd) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (errorOut) *errorOut = "cannot lock " + lockPath + ": " + std::strerror(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut_ = true;
            if (errorOut)
                *errorOut = lockPath + " held by another process for over " +
                            std::to_string(maxWait.count()) + " ms";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
}

FileLock::~FileLock() {
    // Closing the only descriptor of the open file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

namespace {
std::string& DataFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

const std::string& DataPath::persistentDataPath() {
    std::string& folder = DataFolder();
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath("quadrelle", "quadrelle");
        if (pref) {
            folder = pref;
            SDL_free(pref);
            while (!folder.empty() && folder.back() == '/') folder.pop_back();
#if defined(_WIN32)
            while (!folder.empty() && folder.back() == '\\') folder.pop_back();
#endif
        } else {
            folder = ".";
            QLOG_WARN("no per-user data folder (%s); saving in the working folder", SDL_GetError());
        }
    }
    return folder;
}

void DataPath::SetPersistentDataPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) QLOG_WARN("cannot create data folder %s: %s", path.c_str(), ec.message().c_str());
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    DataFolder() = folder;
}

}  // namespace engine
