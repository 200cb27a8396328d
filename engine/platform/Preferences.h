// Integer key-value preferences, kept in "preferences.txt" in the persistent data folder and
// written only by an explicit Save (atomically). A damaged or unreadable file gives the defaults
// and one log line; so does anything at its path that is not a regular file of at most 64 KiB.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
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

    // The file's text: one "key=value" line per key, blank lines skipped. Parse gives nothing
    // for a damaged text and names the first bad line in badLine; Format writes what Parse reads.
    static std::optional<std::map<std::string, int>> Parse(const std::string& text,
                                                           int* badLine = nullptr);
    static std::string Format(const std::map<std::string, int>& values);
    // A preferences file is a few lines; a larger one is refused unread.
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

private:
    static void EnsureLoaded();
    static inline std::map<std::string, int> values_{};
    static inline bool loaded_ = false;
};

}  // namespace engine
