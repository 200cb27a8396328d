#include "engine/platform/Preferences.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"

namespace engine {

namespace {
// How long a save waits for another instance's save of the same file; only a holder that hangs
// keeps it that long.
constexpr std::chrono::milliseconds kSaveLockWait{5000};
// A bad-lines log line names this many and counts the rest.
constexpr std::size_t kBadLinesNamed = 8;

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && Blank(text[begin])) ++begin;
    while (end > begin && Blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A key is kept only if it cannot break the line format and reads back as itself.
bool ValidKey(const std::string& key) {
    if (key.empty() || key.size() > 256 || Blank(key.front()) || Blank(key.back())) return false;
    for (unsigned char c : key)
        if (c == '=' || c == '\n' || c == '\r' || c == 0) return false;
    return true;
}

std::optional<int> ParseValue(const std::string& value) {
    if (value.empty()) return std::nullopt;
    char* stop = nullptr;
    errno = 0;
    const long v = std::strtol(value.c_str(), &stop, 10);
    if (*stop != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::string LineList(const std::vector<int>& lines) {
    std::string list;
    for (std::size_t i = 0; i < lines.size() && i < kBadLinesNamed; ++i)
        list += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > kBadLinesNamed)
        list += " and " + std::to_string(lines.size() - kBadLinesNamed) + " more";
    return list;
}
}  // namespace

std::string Preferences::FilePath() {
    return DataPath::persistentDataPath() + "/preferences.txt";
}

std::map<std::string, int> Preferences::Parse(const std::string& text, std::vector<int>* badLines) {
    std::map<std::string, int> read;
    std::size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        // A file edited on another system may end its lines with CR LF, and an editor may leave
        // spaces after a value: neither makes the line wrong.
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (Trimmed(entry).empty()) continue;
        const std::size_t eq = entry.find('=');
        const std::string key = eq == std::string::npos ? "" : Trimmed(entry.substr(0, eq));
        const std::optional<int> value =
            eq == std::string::npos ? std::nullopt : ParseValue(Trimmed(entry.substr(eq + 1)));
        if (!ValidKey(key) || !value) {
            if (badLines) badLines->push_back(line);
            continue;
        }
        read[key] = *value;
    }
    return read;
}

std::string Preferences::Format(const std::map<std::string, int>& values) {
    std::string text;
    for (const auto& [key, value] : values) text += key + "=" + std::to_string(value) + "\n";
    return text;
}

void Preferences::Load() {
    values_.clear();
    changed_.clear();
    loaded_ = true;
    const std::string path = FilePath();
    // A save killed after its temporary file was made leaves that file behind.
    RemoveStaleTemporaryFiles(path);
    std::string error;
    const auto bytes = ReadFileBytes(path, kMaxFileSize, &error);
    if (!bytes) {
        // No file yet gives the defaults quietly; a file that is there and refused says why.
        if (!error.empty())
            QLOG_WARN("preferences file %s not read (%s); using defaults", path.c_str(),
                      error.c_str());
        return;
    }
    std::vector<int> bad;
    values_ = Parse(std::string(bytes->begin(), bytes->end()), &bad);
    // The next save writes the good lines back without these.
    if (!bad.empty())
        QLOG_WARN("preferences file %s: line%s %s skipped (not key=integer); the others kept",
                  path.c_str(), bad.size() == 1 ? "" : "s", LineList(bad).c_str());
}

void Preferences::EnsureLoaded() {
    if (!loaded_) Load();
}

void Preferences::Unload() {
    values_.clear();
    changed_.clear();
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
    changed_[key] = value;
}

bool Preferences::HasKey(const std::string& key) {
    EnsureLoaded();
    return values_.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    EnsureLoaded();
    values_.erase(key);
    changed_[key] = std::nullopt;
}

bool Preferences::Save() {
    EnsureLoaded();
    const std::string path = FilePath();
    // Another instance sharing the folder may have saved since this one loaded. Under the lock
    // the file is read again and only this process's changes go over it, so a key another
    // instance set survives unless this one set it too.
    std::string lockError;
    const FileLock lock(path, kSaveLockWait, &lockError);
    if (lock.timedOut())
        QLOG_WARN("%s; saving the preferences without waiting longer", lockError.c_str());
    // Quietly: what is wrong with the file was said when it was loaded, and the write below
    // replaces it or says why not. With no readable file, this run's values are all there is.
    std::string readError;
    const auto bytes = ReadFileBytes(path, kMaxFileSize, &readError);
    std::map<std::string, int> merged =
        bytes ? Parse(std::string(bytes->begin(), bytes->end())) : values_;
    for (const auto& [key, value] : changed_) {
        if (value)
            merged[key] = *value;
        else
            merged.erase(key);
    }
    const std::string text = Format(merged);
    std::string error;
    if (!WriteFileAtomic(path, text.data(), text.size(), &error)) {
        QLOG_ERROR("preferences not saved: %s", error.c_str());
        return false;
    }
    if (!lock.held() && !lock.timedOut())
        QLOG_WARN("%s; preferences saved without it", lockError.c_str());
    // The file now holds the values of both; so does this run, from here on.
    values_ = std::move(merged);
    changed_.clear();
    return true;
}

}  // namespace engine
