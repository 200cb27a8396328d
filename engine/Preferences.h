// Integer key-value preferences, kept in "preferences.txt" in the persistent data folder and
// written only by an explicit Save (atomically). A damaged or unreadable file gives the defaults
// and one log line.
#pragma once

#include <map>
#include <string>

namespace engine {

class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Writes the file; returns false (and logs) when it could not be written.
    static bool Save();
    // Re-reads the file from the persistent data folder (done lazily on first use).
    static void Load();
    // Forgets the values in memory; the next use reads the file again (tests).
    static void Unload();
    static std::string FilePath();

private:
    static void EnsureLoaded();
    static inline std::map<std::string, int> values_{};
    static inline bool loaded_ = false;
};

}  // namespace engine
