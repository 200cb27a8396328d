// The operating-system calls that differ between POSIX systems and Windows, behind one set of
// names: process ids and liveness, durable file replacement, advisory locks, UTC time, and the
// flags files are opened with. On POSIX systems each is the plain call it names.
#pragma once

#include <fcntl.h>

#include <ctime>
#include <string>

namespace engine::os {

#if defined(_WIN32)
// Windows opens files in text mode unless told otherwise, and has no such thing as a
// controlling terminal, close-on-exec (handles are not inherited unless asked) or a
// non-blocking open.
inline constexpr int kOpenBinary = O_BINARY;
inline constexpr int kOpenCloseOnExec = O_NOINHERIT;
inline constexpr int kOpenNoTty = 0;
inline constexpr int kOpenNonBlock = 0;
#else
inline constexpr int kOpenBinary = 0;
inline constexpr int kOpenCloseOnExec = O_CLOEXEC;
inline constexpr int kOpenNoTty = O_NOCTTY;
inline constexpr int kOpenNonBlock = O_NONBLOCK;
#endif

int ProcessId();

// True only when the system says no process with this id exists: a live one, even of another
// user, counts as running.
bool ProcessGone(int pid);

// Flushes an open file's data to the disk (fsync). 0 on success, else -1 with errno set.
int FlushFile(int fd);

// Makes a rename inside folder last (fsync of the folder). Windows makes the move itself
// durable (MoveFileEx with MOVEFILE_WRITE_THROUGH), so there is nothing to do. A web page
// writes its data folder's changes to IndexedDB (engine/platform/web/page.js); FlushFile does
// nothing there.
void FlushFolder(const std::string& folder);

// Puts the file from in place of to in one step, replacing an existing to (POSIX rename,
// Windows MoveFileEx with MOVEFILE_REPLACE_EXISTING). 0 on success, else -1 with errno set.
int MoveOver(const std::string& from, const std::string& to);

// Takes an exclusive advisory lock on the whole open file without waiting. Returns 0 when had;
// -1 with errno EWOULDBLOCK when another holds it, or another errno on failure. The lock ends
// when the file is closed or the holder dies.
int TryLockExclusive(int fd);

// gmtime_r: false when the time cannot be shown.
bool UtcTime(std::time_t t, std::tm& out);

// Windows: the game is a GUI program, so no console window opens behind it; started from a
// console, its output (--help, the log) goes to that console unless already redirected.
// Elsewhere nothing to do.
void UseParentConsole();

}  // namespace engine::os
