#include "engine/platform/Preferences.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/FileUtil.h"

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

std::optional<std::map<std::string, int>> Preferences::Parse(const std::string& text,
                                                             int* badLine) {
    std::map<std::string, int> read;
    std::size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        // A file edited on another system may end its lines with CR LF.
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (entry.empty()) continue;
        const std::size_t eq = entry.find('=');
        const std::string key = eq == std::string::npos ? "" : entry.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
        char* stop = nullptr;
        errno = 0;
        const long v = std::strtol(value.c_str(), &stop, 10);
        if (!ValidKey(key) || value.empty() || *stop != '\0' || errno == ERANGE || v < INT_MIN ||
            v > INT_MAX) {
            if (badLine) *badLine = line;
            return std::nullopt;
        }
        read[key] = static_cast<int>(v);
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
    int line = 0;
    auto read = Parse(std::string(bytes->begin(), bytes->end()), &line);
    if (!read) {
        QLOG_WARN("preferences file %s is damaged at line %d; using defaults", path.c_str(), line);
        return;
    }
    values_ = std::move(*read);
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
    const std::string text = Format(values_);
    std::string error;
    if (!WriteFileAtomic(FilePath(), text.data(), text.size(), &error)) {
        QLOG_ERROR("preferences not saved: %s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
