/*
 * Finds the folder of the game's assets and loads audio clips from it. One process-wide cache
 * holds the root and the clips: the root is searched for at its first use unless SetAssetRoot came
 * before, and a cached clip serves until the audio session changes or UnloadAll runs.
 */
#include "engine/assets/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct CachedClip {
    std::shared_ptr<AudioClip> clip;
    // The audio session it was loaded in; clips of an older one are loaded again.
    std::uint32_t generation;
};

struct Cache {
    std::string root;
    bool rootSet = false;
    std::map<std::string, CachedClip> clips;
};

// Never destroyed, so no clip is released after the audio backend during exit.
Cache& C() {
    static Cache* cache = new Cache();
    return *cache;
}

// Tries .ogg before .wav; a file that is there but cannot be loaded does not end the search. The
// reasons are gathered into one warning, and an empty failure text means that neither file was
// found.
std::shared_ptr<AudioClip> Load(const std::string& path) {
    static const char* const kExtensions[] = {".ogg", ".wav"};
    std::string failure;
    for (const char* ext : kExtensions) {
        const std::string file = Resources::assetRoot() + "/" + path + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::uint32_t handle = 0;
        float length = 0.0f;
        std::string error;
        AudioBackend& backend = Audio::Backend();
        if (backend.LoadClip(file, &handle, &length, &error))
            return std::make_shared<AudioClip>(path, length, Audio::generation(), handle);
        if (!failure.empty()) failure += "; ";
        failure += file + " is not audio (" + error + ")";
    }
    if (failure.empty())
        QLOG_WARN("audio clip \"%s\" not found (no .ogg or .wav under %s)", path.c_str(),
                  Resources::assetRoot().c_str());
    else
        QLOG_WARN("audio clip \"%s\" not loaded: %s", path.c_str(), failure.c_str());
    return nullptr;
}

}  // namespace

// A failed load is kept too, as null, so a missing clip is looked up and logged once per audio
// session, not at every request.
std::shared_ptr<AudioClip> Resources::LoadAudioClip(const std::string& path) {
    Cache& cache = C();
    const std::uint32_t generation = Audio::generation();
    auto it = cache.clips.find(path);
    if (it != cache.clips.end() && it->second.generation == generation) return it->second.clip;
    std::shared_ptr<AudioClip> clip = Load(path);
    cache.clips[path] = CachedClip{clip, Audio::generation()};
    return clip;
}

const std::string& Resources::assetRoot() {
    Cache& cache = C();
    if (!cache.rootSet) {
        const std::vector<std::string> candidates = DefaultAssetFolderCandidates();
        // When no candidate has a fonts folder, the first one is used all the same, so later
        // warnings name a definite path.
        cache.root = FindAssetFolder(candidates).value_or(candidates.front());
        cache.rootSet = true;
    }
    return cache.root;
}

void Resources::SetAssetRoot(const std::string& root) {
    C().root = root;
    C().rootSet = true;
    // Clips are keyed by their path below the root, so the same key may now mean another file.
    UnloadAll();
}

std::vector<std::string> Resources::AssetFolderCandidates(const std::string& override,
                                                          const std::string& executableFolder,
                                                          const std::string& installedFolder) {
    // A given folder is the only candidate: if it is wrong, no other is tried in its place.
    if (!override.empty()) return {override};
    std::vector<std::string> candidates;
    if (!executableFolder.empty()) {
        candidates.push_back(executableFolder + "/assets");
        // For /opt/game/bin this is a folder under /opt/game/share. parent_path drops the last
        // level only when no slash ends the text, which is why ExecutableFolder strips it.
        candidates.push_back(
            (std::filesystem::path(executableFolder).parent_path() / "share/quadrelle").string());
    }
    if (!installedFolder.empty() &&
        std::find(candidates.begin(), candidates.end(), installedFolder) == candidates.end())
        candidates.push_back(installedFolder);
    return candidates;
}

std::optional<std::string> Resources::FindAssetFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        std::error_code ec;
        // With the error_code a folder that cannot be examined counts as missing, where the plain
        // form would throw.
        if (std::filesystem::is_directory(std::filesystem::path(folder) / "fonts", ec))
            return folder;
    }
    return std::nullopt;
}

std::string Resources::ExecutableFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = base;
    SDL_free(base);
#if defined(_WIN32)
    // Windows gives the folder with a backslash at its end.
    while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
#endif
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::vector<std::string> Resources::DefaultAssetFolderCandidates(const std::string& override) {
    return AssetFolderCandidates(override, ExecutableFolder(), QUADRELLE_INSTALLED_ASSET_DIR);
}

// The cache gives up only its own share: a clip that someone still holds lives on. The root stays
// as it is.
void Resources::UnloadAll() {
    C().clips.clear();
}

}  // namespace engine
