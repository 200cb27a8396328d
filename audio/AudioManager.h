// All sound of the game: the play and menu music loops, five short effects and the player's
// "music" and "sound" switches and its music and effects volumes, kept in the preferences. One
// instance, made through Instance on its own object that survives scene loads, so music started in
// one scene plays on in the next. The switches only gate the start of playback; callers stop what
// is already playing.
#pragma once

#include <array>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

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

class AudioManager : public engine::Singleton<AudioManager> {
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

    // The player's volumes in percent of each sound's own level: 0 to 100 in steps of
    // kVolumeStep, 100 when never set. The music volume scales both music loops, the effects
    // volume every effect (the game-over one-shot included); the switches above still mute.
    static constexpr int kVolumeStep = 10;
    static inline int musicVolume = 100;
    static inline int effectsVolume = 100;
    // The nearest allowed volume to `percent`, inside 0..100.
    static int ClampVolume(int percent);
    // The stored volumes, clamped; a stored value out of range is logged once and read clamped.
    static int StoredMusicVolume();
    static int StoredEffectsVolume();
    // Set the cached volume (clamped), apply it to the playing sources at once and store it;
    // false when the preferences could not be saved. The volume holds for this run either way.
    static bool SetMusicVolume(int percent);
    static bool SetEffectsVolume(int percent);
    // Each source's volume: its role's own level times the player's volume for it.
    float VolumeOf(AudioRole role) const;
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
    void ApplyVolumes();

    // Each role's own level, by AudioRole, before the player's volume.
    std::array<float, kAudioRoleCount> baseVolumes_{};
    // A menu-music fade in progress sets that source's volume itself.
    bool fadingMenuMusic_ = false;

    bool initialized = false;
};
