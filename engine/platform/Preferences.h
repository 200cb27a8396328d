// Integer key-value preferences, kept in "preferences.txt" in the persistent data folder and
// written only by an explicit Save (atomically). Several instances may share the folder: a save
// takes a lock between processes, reads the file again and writes it with only the keys this
// process set or deleted since it last loaded or saved changed, so the last writer wins key by
// key. A line of the file that is not "key=integer" is skipped with one log line naming it; the
// other lines are kept. An unreadable file, or anything at its path that is not a regular file
// of at most 64 KiB, gives the defaults and one log line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

    // The file's text: one "key=value" line per key, the value a 32-bit decimal integer; spaces
    // and tabs around the key and the value are ignored and blank lines skipped. Any other line
    // (no '=', no key or no value, a value that is not such an integer) is skipped and its
    // number (from 1) added to badLines; a key given twice keeps its last value. Format writes
    // what Parse reads.
    static std::map<std::string, int> Parse(const std::string& text,
                                            std::vector<int>* badLines = nullptr);
    static std::string Format(const std::map<std::string, int>& values);
    // A preferences file is a few lines; a larger one is refused unread.
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

private:
    static void EnsureLoaded();
    static inline std::map<std::string, int> values_{};
    // The keys set (with their value) or deleted (nothing) since the last load or save: what a
    // save writes over the file as it finds it.
    static inline std::map<std::string, std::optional<int>> changed_{};
    static inline bool loaded_ = false;
};

}  // namespace engine
