// All sound of the game: the play and menu music loops, five short effects and the player's
// "music" and "sound" switches, kept in the preferences. One instance, made through Instance on
// its own object that survives scene loads, so music started in one scene plays on in the next.
// The switches only gate the start of playback; callers stop what is already playing.
#pragma once

#include <array>
#include <memory>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Routine.h"
#include "util/Singleton.h"

class AudioManager : public Singleton<AudioManager> {
public:
    // [0] play music, [1] menu music.
    std::array<std::shared_ptr<engine::AudioClip>, 2> gameMusicClip;
    std::shared_ptr<engine::AudioClip> clickMenuSound;
    std::shared_ptr<engine::AudioClip> lineRemove;
    // A falling set of lines lands on the tower.
    std::shared_ptr<engine::AudioClip> lineLand;
    // The player piece is turned or flipped.
    std::shared_ptr<engine::AudioClip> slideSides;
    std::shared_ptr<engine::AudioClip> gameOver;
    // One per role: 0 play music, 1 button press (and the game-over one-shot), 2 lines removed,
    // 3 lines landed, 4 piece turned or flipped, 5 menu music.
    std::array<engine::AudioSource*, 6> audioSources{};
    // The cached switches, read once by loadResources and changed only by SetMusic and SetSound.
    static inline bool hasMusic = false;
    static inline bool hasSound = false;

    bool Initialized() const { return initialized; }
    void loadResources();

    void PlayMenuMusic();
    // Fades the menu music out over about 0.67 s of real time, then stops it.
    void StopMenuMusic();
    void StopMenuMusicNow();
    void PlayGameMusic();
    void RePlayGameMusic();
    void PauseGameMusic();
    void StopGameMusic();
    void PlayButtonClick();
    void PlayLineRemove();
    void PlayLineLand();
    void PlayLineSwipe();
    void PlayGameOver();

    static bool HasMusic();
    static bool HasSound();
    // Set the cached switch and store it; false when the preferences could not be saved (logged
    // once by the preferences). The switch holds for this run either way.
    static bool SetMusic(bool on);
    static bool SetSound(bool on);
    static void PlayMusic(engine::AudioSource* source);
    static void PlaySound(engine::AudioSource* source);
    static void PauseSound(engine::AudioSource* source);
    static void StopSound(engine::AudioSource* source);

    // Also returns the cached switches to their first state. Only tests call it, between worlds.
    static void ResetForTests();

protected:
    void Awake() override;

private:
    engine::Routine FadeOutMenuMusic(engine::AudioSource* source);

    bool initialized = false;
};
