/*
 * Keeps integer settings in one static map, filled from a text file of key=value lines. The
 * accessors go through EnsureLoaded, so the first use triggers Load and later ones work on memory
 * alone. Changes reach the disk only when Save rewrites the whole file from the map. Calling Load
 * or Unload before that drops them.
 */
#include "engine/Preferences.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/FileUtil.h"
#include "engine/Log.h"

namespace engine {

namespace {
// A key is kept only if it cannot break the line format.
bool ValidKey(const std::string& key) {
    if (key.empty() || key.size() > 256) return false;
    for (unsigned char c : key)
        if (c == '=' || c == '\n' || c == '\r' || c == 0) return false;
    return true;
}
}  // namespace

std::string Preferences::FilePath() { return DataPath::persistentDataPath() + "/preferences.txt"; }

void Preferences::Load() {
    values_.clear();
    // Set before the file is read, so a missing or damaged file is not read and logged again at
    // every access.
    loaded_ = true;
    const auto bytes = ReadFileBytes(FilePath());
    if (!bytes) return;  // no file yet: all defaults
    // Entries gather here and replace values_ only after the last line has parsed, so a damaged
    // line never leaves half the settings applied.
    std::map<std::string, int> read;
    const std::string text(bytes->begin(), bytes->end());
    std::size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (entry.empty()) continue;
        const std::size_t eq = entry.find('=');
        // A line without '=' gets an empty key, which ValidKey rejects below. Only the first '='
        // splits: "a=1=2" gives the value "1=2", where strtol stops early and the line counts as
        // damaged.
        const std::string key = eq == std::string::npos ? "" : entry.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
        char* stop = nullptr;
        errno = 0;
        const long v = std::strtol(value.c_str(), &stop, 10);
        if (!ValidKey(key) || value.empty() || *stop != '\0' || errno == ERANGE || v < INT_MIN ||
            v > INT_MAX) {
            QLOG_WARN("preferences file %s is damaged at line %d; using defaults",
                      FilePath().c_str(), line);
            return;
        }
        // A key that appears twice keeps its last value.
        read[key] = static_cast<int>(v);
    }
    values_ = std::move(read);
}

void Preferences::EnsureLoaded() {
    if (!loaded_) Load();
}

void Preferences::Unload() {
    values_.clear();
    loaded_ = false;
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    EnsureLoaded();
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    if (!ValidKey(key)) {
        QLOG_WARN("preference key rejected (empty, too long or with '=' or a line break)");
        return;
    }
    values_[key] = value;
}

bool Preferences::HasKey(const std::string& key) {
    EnsureLoaded();
    return values_.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    EnsureLoaded();
    values_.erase(key);
}

bool Preferences::Save() {
    EnsureLoaded();
    std::string text;
    // Keys passed ValidKey on the way in, so each entry stays on one line and splits at the right
    // '='.
    for (const auto& [key, value] : values_) text += key + "=" + std::to_string(value) + "\n";
    std::string error;
    if (!WriteFileAtomic(FilePath(), text.data(), text.size(), &error)) {
        QLOG_ERROR("preferences not saved: %s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
