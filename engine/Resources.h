// Assets loaded by path, relative to the asset folder and without an extension, the way the game
// names them ("Sound/Gameplay"). Each path is read once; later loads, misses included, come from
// the cache.
#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.h"

namespace engine {

class Resources {
public:
    // The clip at path.ogg or else path.wav; nullptr when neither exists or neither is audio,
    // reported by one log line the first time.
    static std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path);

    // The asset folder; the build's asset directory unless set (tests, --assets).
    static const std::string& assetRoot();
    // Changes the folder and forgets everything loaded from the old one.
    static void SetAssetRoot(const std::string& root);
    // Forgets every cached resource; clips still held elsewhere stay valid.
    static void UnloadAll();
};

}  // namespace engine
