/*
 * Reads whole files, replaces files through a temporary one, and keeps the data folder in one
 * shared string. That string is filled either by an explicit override or, on first use, from SDL.
 * Both ways strip trailing slashes, so callers can append "/name".
 */
#include "engine/FileUtil.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it needs
    // the file still open.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size,
                     std::string* errorOut) {
    // The message is built before unlink, which may change errno. An empty temp means there is
    // nothing to delete.
    auto fail = [&](const char* step, const std::string& temp) {
        const std::string message = std::string(step) + " " + path + ": " + std::strerror(errno);
        if (errorOut) *errorOut = message;
        if (!temp.empty()) ::unlink(temp.c_str());
        return false;
    };
    // A sibling of the target stays on the same filesystem, which rename needs; the process id
    // keeps two processes off each other's file.
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create temporary file for", "");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    while (written < size) {
        // One write may take fewer bytes than asked, so the loop goes on from what was written.
        const ssize_t w = ::write(fd, bytes + written, size - written);
        if (w < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("cannot write", temp);
        }
        written += static_cast<std::size_t>(w);
    }
    // Flushing must come before the rename, or a crash could leave the new name on incomplete
    // data.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot flush", temp);
    }
    if (::close(fd) != 0) return fail("cannot close", temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", temp);
    // Make the rename itself durable.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The new contents are already in place here, so failing to sync the folder is not reported.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {
std::string& DataFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

const std::string& DataPath::persistentDataPath() {
    std::string& folder = DataFolder();
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath("quadrelle", "quadrelle");
        if (pref) {
            folder = pref;
            SDL_free(pref);
            while (!folder.empty() && folder.back() == '/') folder.pop_back();
        } else {
            folder = ".";
            QLOG_WARN("no per-user data folder (%s); saving in the working folder", SDL_GetError());
        }
    }
    // This refers to the shared string, so a later SetPersistentDataPath changes what a kept
    // reference shows.
    return folder;
}

void DataPath::SetPersistentDataPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) QLOG_WARN("cannot create data folder %s: %s", path.c_str(), ec.message().c_str());
    // The size check keeps a lone "/" as the root instead of emptying it.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    DataFolder() = folder;
}

}  // namespace engine
