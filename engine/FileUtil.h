// Small file helpers: whole-file reads and crash-safe writes (temporary file in the same folder,
// flushed to disk, renamed over the target), and the persistent data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

// Writes data so that at any moment the target holds either its old or its new contents.
// Returns false (with errorOut set) when any step fails; the old file is then untouched.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                     std::string* errorOut = nullptr);

// The per-user folder for the app's saved data, without a trailing slash.
class DataPath {
public:
    static const std::string& persistentDataPath();
    // Overrides the folder (--data-dir, tests). Creates it if missing.
    static void SetPersistentDataPath(const std::string& path);
};

}  // namespace engine
