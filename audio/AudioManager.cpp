/*
 * Plays each sound through the source of its role; loading gives that source a clip, a base level
 * and a loop flag. The switches and volumes are static caches, filled from the preferences on load
 * and written back by their setters. The play helpers check a switch just before starting
 * playback. Source volumes are computed afresh from the base level and the player's percentage, so
 * repeated changes do not add up. While the menu music fades, the fade alone drives that source's
 * volume.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"

namespace {
// Preference keys of the two switches; absent means on.
const char* const kMusicKey = "music";
const char* const kSoundKey = "sound";

// A stored switch is on only when it is exactly 1.
bool ReadSwitch(const char* key) {
    return engine::Preferences::GetInt(key, 1) == 1;
}

bool WriteSwitch(const char* key, bool on) {
    engine::Preferences::SetInt(key, on ? 1 : 0);
    return engine::Preferences::Save();
}

// Preference keys of the two volumes, in percent; absent means 100.
const char* const kMusicVolumeKey = "musicVolume";
const char* const kEffectsVolumeKey = "effectsVolume";

// Returns the corrected value without writing it back, so a bad entry stays in the preferences
// until a setter replaces it.
int ReadVolume(const char* key) {
    const int stored = engine::Preferences::GetInt(key, 100);
    const int volume = AudioManager::ClampVolume(stored);
    if (volume != stored)
        QLOG_WARN("preferences: %s=%d is not a volume of 0 to 100 in steps of %d; read as %d", key,
                  stored, AudioManager::kVolumeStep, volume);
    return volume;
}

bool IsMusic(AudioRole role) {
    return role == AudioRole::GAME_MUSIC || role == AudioRole::MENU_MUSIC;
}
}  // namespace

// A manager already loaded by a direct call to loadResources is left as it is.
void AudioManager::Awake() {
    if (!initialized) loadResources();
}

void AudioManager::loadResources() {
    using engine::Resources;
    initialized = true;
    gameMusicClip[0] = Resources::LoadAudioClip("Sound/Gameplay");
    gameMusicClip[1] = Resources::LoadAudioClip("Sound/Intro");
    clickMenuSound = Resources::LoadAudioClip("Sound/clickmenus");
    lineRemove = Resources::LoadAudioClip("Sound/lineremoved");
    lineLand = Resources::LoadAudioClip("Sound/soundcut");
    slideSides = Resources::LoadAudioClip("Sound/peacelands");
    gameOver = Resources::LoadAudioClip("Sound/FailLevel");

    // A second load keeps the sources it made the first time: new ones would leave the old ones,
    // perhaps still playing music, out of reach on this object.
    for (engine::AudioSource*& source : audioSources) {
        if (source) continue;
        source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
    }

    // Overwrites the static caches, so a volume assigned before this load would be lost; the
    // volume setters therefore create the instance first.
    hasMusic = HasMusic();
    hasSound = HasSound();
    musicVolume = StoredMusicVolume();
    effectsVolume = StoredEffectsVolume();

    struct Setup {
        AudioRole role;
        const std::shared_ptr<engine::AudioClip>* clip;
        float volume;
        bool loop;
    };
    // Rows are matched by role, not by position. The game-over clip has no row because it borrows
    // the button-click source.
    const std::array<Setup, kAudioRoleCount> setups = {{
        {AudioRole::GAME_MUSIC, &gameMusicClip[0], 0.8f, true},
        {AudioRole::BUTTON_CLICK, &clickMenuSound, 1.0f, false},
        {AudioRole::LINE_REMOVE, &lineRemove, 0.5f, false},
        {AudioRole::LINE_LAND, &lineLand, 0.3f, false},
        {AudioRole::SLIDE_SIDES, &slideSides, 0.35f, false},
        {AudioRole::MENU_MUSIC, &gameMusicClip[1], 0.5f, true},
    }};
    for (const Setup& setup : setups) {
        engine::AudioSource* source = Source(setup.role);
        source->SetClip(*setup.clip);
        baseVolumes_[static_cast<std::size_t>(setup.role)] = setup.volume;
        source->loop = setup.loop;
    }
    // Must follow the loop: until a role's base level is filled in, it is 0 and VolumeOf would
    // return silence.
    ApplyVolumes();
}

// For example, the line-remove level 0.5 with effects at 60 percent gives 0.5 * 60 / 100 = 0.3.
float AudioManager::VolumeOf(AudioRole role) const {
    const int percent = IsMusic(role) ? musicVolume : effectsVolume;
    return baseVolumes_[static_cast<std::size_t>(role)] * static_cast<float>(percent) / 100.0f;
}

void AudioManager::ApplyVolumes() {
    for (int r = 0; r < kAudioRoleCount; ++r) {
        const auto role = static_cast<AudioRole>(r);
        engine::AudioSource* source = Source(role);
        // Sources are null until the first load. Writing the menu source during a fade would make
        // its volume jump until the fade's next step.
        if (!source || (role == AudioRole::MENU_MUSIC && fadingMenuMusic_)) continue;
        source->SetVolume(VolumeOf(role));
    }
}

// Clamps first, then rounds to the nearest step with halves going up: 44 becomes 49 / 10 * 10 =
// 40, while 45 becomes 50 / 10 * 10 = 50. Clamping first also keeps the addition from overflowing
// on huge input.
int AudioManager::ClampVolume(int percent) {
    const int clamped = std::clamp(percent, 0, 100);
    return (clamped + kVolumeStep / 2) / kVolumeStep * kVolumeStep;
}

int AudioManager::StoredMusicVolume() {
    return ReadVolume(kMusicVolumeKey);
}

int AudioManager::StoredEffectsVolume() {
    return ReadVolume(kEffectsVolumeKey);
}

bool AudioManager::SetMusicVolume(int percent) {
    // Made (and loaded from the preferences) first, so that its load does not undo the change.
    AudioManager* audio = Instance();
    musicVolume = ClampVolume(percent);
    // A manager that has not loaded has no sources to adjust; it picks the stored value up when it
    // loads.
    if (audio && audio->initialized) audio->ApplyVolumes();
    engine::Preferences::SetInt(kMusicVolumeKey, musicVolume);
    return engine::Preferences::Save();
}

bool AudioManager::SetEffectsVolume(int percent) {
    // Made (and loaded from the preferences) first, so that its load does not undo the change.
    AudioManager* audio = Instance();
    effectsVolume = ClampVolume(percent);
    if (audio && audio->initialized) audio->ApplyVolumes();
    engine::Preferences::SetInt(kEffectsVolumeKey, effectsVolume);
    return engine::Preferences::Save();
}

void AudioManager::PlayMenuMusic() {
    engine::AudioSource* source = Source(AudioRole::MENU_MUSIC);
    // Music that is already playing is left alone, so entering the menu again does not restart the
    // loop.
    if (source && !source->isPlaying()) PlayMusic(source);
}

void AudioManager::StopMenuMusic() {
    engine::AudioSource* source = Source(AudioRole::MENU_MUSIC);
    // Returns while the music is still sounding; the coroutine lowers it over the following frames
    // and stops the source at the end.
    if (source && source->isPlaying()) StartCoroutine(FadeOutMenuMusic(source));
}

void AudioManager::StopMenuMusicNow() {
    engine::AudioSource* source = Source(AudioRole::MENU_MUSIC);
    if (source && source->isPlaying()) source->Stop();
}

void AudioManager::PlayGameMusic() {
    engine::AudioSource* source = Source(AudioRole::GAME_MUSIC);
    if (source && !source->isPlaying()) PlayMusic(source);
}

void AudioManager::RePlayGameMusic() {
    PlayGameMusic();
}

void AudioManager::PauseGameMusic() {
    engine::AudioSource* source = Source(AudioRole::GAME_MUSIC);
    if (source && source->isPlaying()) PauseSound(source);
}

void AudioManager::StopGameMusic() {
    StopSound(Source(AudioRole::GAME_MUSIC));
}

void AudioManager::PlayButtonClick() {
    PlaySound(Source(AudioRole::BUTTON_CLICK));
}

void AudioManager::PlayLineRemove() {
    PlaySound(Source(AudioRole::LINE_REMOVE));
}

void AudioManager::PlayLineLand() {
    PlaySound(Source(AudioRole::LINE_LAND));
}

void AudioManager::PlayLineSwipe() {
    PlaySound(Source(AudioRole::SLIDE_SIDES));
}

void AudioManager::PlayGameOver() {
    engine::AudioSource* source = Source(AudioRole::BUTTON_CLICK);
    // A one-shot sounds on this source without replacing its click clip. It bypasses PlaySound, so
    // the switch has to be checked here.
    if (hasSound && source) source->PlayOneShot(gameOver);
}

bool AudioManager::HasMusic() {
    return ReadSwitch(kMusicKey);
}

bool AudioManager::HasSound() {
    return ReadSwitch(kSoundKey);
}

bool AudioManager::SetMusic(bool on) {
    hasMusic = on;
    return WriteSwitch(kMusicKey, on);
}

bool AudioManager::SetSound(bool on) {
    hasSound = on;
    return WriteSwitch(kSoundKey, on);
}

void AudioManager::PlayMusic(engine::AudioSource* source) {
    if (source && hasMusic) source->Play();
}

void AudioManager::PlaySound(engine::AudioSource* source) {
    if (source && hasSound) source->Play();
}

// Not gated by the switches, unlike the play helpers: music must still be pausable and stoppable
// after the player has switched it off.
void AudioManager::PauseSound(engine::AudioSource* source) {
    if (source) source->Pause();
}

void AudioManager::StopSound(engine::AudioSource* source) {
    if (source) source->Stop();
}

// The switches go back to off, their value before any load, not to the on that absent preferences
// would give.
void AudioManager::ResetForTests() {
    engine::Singleton<AudioManager>::ResetForTests();
    hasMusic = false;
    hasSound = false;
    musicVolume = 100;
    effectsVolume = 100;
}

// The fade runs on real time, so a game time scale does not stretch it, and lives on the manager,
// so it outlasts the scene load that usually follows the mode choice.
engine::Routine AudioManager::FadeOutMenuMusic(engine::AudioSource* source) {
    const double speed = 14.0;
    // The menu music's own level at the player's volume; the fade does not read the source's
    // current one.
    const float baseVolume = VolumeOf(AudioRole::MENU_MUSIC);
    // From here until the source has stopped, ApplyVolumes skips the menu music.
    fadingMenuMusic_ = true;
    const double start = engine::Time::realtimeSinceStartup;
    float progress = 1.0f;
    // Smooth step from 1 down to 0 over 1/1.4 s.
    auto volumeStep = [&] {
        const double elapsed = engine::Time::realtimeSinceStartup - start;
        // The factors make x = 1.4 * elapsed. At about 0.36 s x is 0.5 and progress is 1 - (0.75 -
        // 0.25) = 0.5; progress falls to 0.01 at about 0.67 s, which ends the loop below before x
        // reaches 1.
        const double x = std::clamp(speed * elapsed * 0.1, 0.0, 1.0);
        progress = static_cast<float>(1.0 - (3.0 * x * x - 2.0 * x * x * x));
        source->SetVolume(progress * baseVolume);
    };
    volumeStep();
    co_await engine::EndOfFrame{};
    while (progress > 0.01f) {
        volumeStep();
        co_await engine::EndOfFrame{};
    }
    source->Stop();
    fadingMenuMusic_ = false;
    // Restores the level for the next start, after Stop so that it is not heard. It is computed
    // again because the player may have changed the volume during the fade.
    source->SetVolume(VolumeOf(AudioRole::MENU_MUSIC));
}
