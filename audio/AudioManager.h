// Placeholder until the audio manager lands: the calls the game makes, silent.
#pragma once

#include "util/Singleton.h"

class AudioManager : public Singleton<AudioManager> {
public:
    void PlayButtonClick() {}
    void PlayGameMusic() {}
    void RePlayGameMusic() {}
    void PauseGameMusic() {}
    void StopGameMusic() {}
    void PlayLineRemove() {}
    void PlayLineLand() {}
    void PlayLineSwipe() {}
    void PlayGameOver() {}
    void PlayMenuMusic() {}
    void StopMenuMusic() {}
    void StopMenuMusicNow() {}
    static bool HasSound() { return true; }
    static bool HasMusic() { return true; }
    static void SetSound(bool) {}
    static void SetMusic(bool) {}
};
