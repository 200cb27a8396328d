// Assets loaded by path, relative to the asset folder and without an extension, the way the game
// names them ("Sound/Gameplay"). Each path is read once; later loads, misses included, come from
// the cache.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class Resources {
public:
    // The clip at path.ogg or else path.wav; nullptr when neither exists or neither is audio,
    // reported by one log line the first time.
    static std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path);

    // The asset folder: the one set (--assets, tests), else the first folder of
    // AssetFolderCandidates that holds assets, found on first use.
    static const std::string& assetRoot();
    // Changes the folder and forgets everything loaded from the old one.
    static void SetAssetRoot(const std::string& root);
    // Forgets every cached resource; clips still held elsewhere stay valid.
    static void UnloadAll();

    // Where the assets are looked for, in order: `override` alone when given (--assets);
    // otherwise "assets" next to the executable (a build tree), the installed data folder
    // relative to it ("../share/quadrelle" of the executable's "bin/"), and the data folder of the
    // prefix the build was configured to install to.
    static std::vector<std::string> AssetFolderCandidates(const std::string& override,
                                                          const std::string& executableFolder,
                                                          const std::string& installedFolder);
    // The first candidate that is an asset folder (a folder holding "fonts/"), or nothing.
    static std::optional<std::string> FindAssetFolder(const std::vector<std::string>& candidates);
    // The executable's folder (SDL_GetBasePath), without a trailing slash; empty when unknown.
    static std::string ExecutableFolder();
    // The candidates for this executable and build.
    static std::vector<std::string> DefaultAssetFolderCandidates(const std::string& override = "");
};

}  // namespace engine
