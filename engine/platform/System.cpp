/*
 * Gives Windows and POSIX callers the same results: the preprocessor picks one set of bodies, and
 * a failed flush, move or lock returns -1 with errno set on either side. The Windows half turns
 * UTF-8 paths into UTF-16 before a move and system error codes into errno values after a failure;
 * the POSIX half passes on what the system call left. For a lasting file replacement the order is
 * FlushFile on the new file, MoveOver, then FlushFolder. No state is kept between calls.
 */
#include "engine/platform/System.h"

#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine::os {

#if defined(_WIN32)

namespace {

std::wstring Wide(const std::string& text) {
    // The length -1 makes the count include the terminator: "abc" gives n = 4, and the resize
    // below drops it to 3.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_INVALID_NAME:
            return EINVAL;
        default:
            return EIO;
    }
}

}  // namespace

int ProcessId() {
    return static_cast<int>(GetCurrentProcessId());
}

bool ProcessGone(int pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // This error means no process has the id; another one, such as access denied, comes from a
    // process that exists.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // decides. One that exited with the value of STILL_ACTIVE (259) counts as running.
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

int FlushFile(int fd) {
    return _commit(fd);
}

void FlushFolder(const std::string&) {}

int MoveOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = ErrnoOf(GetLastError());
    return -1;
}

int TryLockExclusive(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // The zeroed offset with both length halves at their maximum covers the file from byte 0 past
    // its end, so an empty file can be locked too.
    OVERLAPPED at{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &at))
        return 0;
    const DWORD error = GetLastError();
    errno =
        error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(error);
    return -1;
}

bool UtcTime(std::time_t t, std::tm& out) {
    return gmtime_s(&out, &t) == 0;
}

void UseParentConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    auto toConsole = [](DWORD which, std::FILE* stream) {
        const HANDLE handle = GetStdHandle(which);
        // A handle that already leads to a file or pipe is left alone, which keeps redirected
        // output.
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
            GetFileType(handle) == FILE_TYPE_UNKNOWN)
            std::freopen("CONOUT$", "w", stream);
    };
    toConsole(STD_OUTPUT_HANDLE, stdout);
    toConsole(STD_ERROR_HANDLE, stderr);
}

#else

int ProcessId() {
    return static_cast<int>(::getpid());
}

bool ProcessGone(int pid) {
    // Signal 0 only checks that the process exists. EPERM means it is alive but belongs to another
    // user, so only ESRCH counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

#if defined(__EMSCRIPTEN__)
// A page's files are in its memory: a flush has nothing to wait for. What lasts is the copy in
// IndexedDB, written after each save (FlushFolder) by the page's script.
int FlushFile(int) {
    return 0;
}

void FlushFolder(const std::string&) {
    // clang-format off
    EM_ASM({
        if (Module['quadrelleSyncData']) Module['quadrelleSyncData']();
    });
    // clang-format on
}
#else
int FlushFile(int fd) {
    return ::fsync(fd);
}

void FlushFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

int MoveOver(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int TryLockExclusive(int fd) {
    // The lock belongs to this opening of the file, so a second open in the same process is
    // refused as well.
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

bool UtcTime(std::time_t t, std::tm& out) {
    return ::gmtime_r(&t, &out) != nullptr;
}

void UseParentConsole() {}

#endif

}  // namespace engine::os
