// All sound of the game: the play and menu music loops, five short effects and the player's
// "music" and "sound" switches, kept in the preferences. One instance, made through Instance on
// its own object that survives scene loads, so music started in one scene plays on in the next.
// The switches only gate the start of playback; callers stop what is already playing.
#pragma once

#include <array>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "util/Singleton.h"

// The playback channel of each role, as an index into AudioManager::audioSources.
enum class AudioRole : int {
    GAME_MUSIC = 0,
    // Button presses; also carries the game-over one-shot.
    BUTTON_CLICK = 1,
    LINE_REMOVE = 2,
    LINE_LAND = 3,
    // The player piece turned or flipped.
    SLIDE_SIDES = 4,
    MENU_MUSIC = 5,
};
constexpr int kAudioRoleCount = 6;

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
    // One per role, indexed by AudioRole.
    std::array<engine::AudioSource*, kAudioRoleCount> audioSources{};
    engine::AudioSource* Source(AudioRole role) const {
        return audioSources[static_cast<std::size_t>(role)];
    }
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
