// Small file helpers: whole-file reads and crash-safe writes (temporary file in the same folder,
// flushed to disk, renamed over the target), a lock between processes, and the persistent data
// folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Reads a whole regular file of at most maxSize bytes. Opening never blocks, so a named pipe or
// a device at the path is refused at once instead of hanging or being read without end. Gives
// nothing when the file is missing (errorOut then empty) or refused: not a regular file, larger
// than maxSize, unreadable (errorOut says why).
inline constexpr std::size_t kDefaultReadLimit = std::size_t{256} << 20;
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxSize = kDefaultReadLimit,
                                                       std::string* errorOut = nullptr);

// Writes data so that at any moment the target holds either its old or its new contents.
// Returns false (with errorOut set) when any step fails; the old file is then untouched.
// The temporary file is path + ".tmp." + the writer's process id.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                     std::string* errorOut = nullptr);

// Removes the temporary files WriteFileAtomic left beside path when its process was killed
// mid-write: only those whose writer has ended, so that another running instance's write in the
// same folder is never disturbed. Call it while this process is not writing path itself: a file
// under its own process id then counts as a leftover too. Returns how many went.
int RemoveStaleTemporaryFiles(const std::string& path);

// An advisory lock on path + ".lock", shared by every process that asks for the same one: the
// writers of one file take it around read, merge and replace so that none writes back what it
// read before another's replace. Held from a successful construction to destruction; the system
// drops it when the holder dies, so a killed writer never blocks the next one. The lock file is
// left in place: removing it would let a writer lock a new file while another holds the old.
// Not for two locks on one path in the same process: the second waits for the first.
class FileLock {
public:
    // Waits up to maxWait for the lock. When it is not had (held() false), errorOut says why:
    // the wait ran out, or the lock file could not be opened (errno kept from that open).
    FileLock(const std::string& path, std::chrono::milliseconds maxWait,
             std::string* errorOut = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // True when the lock was not had because another holder kept it for all of maxWait.
    bool timedOut() const { return timedOut_; }

private:
    int fd_ = -1;
    bool timedOut_ = false;
};

// The per-user folder for the app's saved data, without a trailing slash.
class DataPath {
public:
    static const std::string& persistentDataPath();
    // Overrides the folder (--data-dir, tests). Creates it if missing.
    static void SetPersistentDataPath(const std::string& path);
};

}  // namespace engine
