#include "engine/audio/Audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestEnv.h"
#include "audio/AudioManager.h"
#include "audio/MenuButtonListener.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/FileUtil.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "scenes/ProcessState.h"

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioSource;
using engine::Preferences;
using engine::Resources;
using engine::Time;
using engine::World;

namespace {

// A fresh world, preferences in an empty folder, the real assets and the null backend.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessStateForTests();
        dir_ = fs::temp_directory_path() /
               ("quadrelle_audio_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataPath::SetPersistentDataPath((dir_ / "data").string());
        Resources::SetAssetRoot(QUADRELLE_ASSET_DIR);
    }

    void TearDown() override {
        // A device still opening is let go before Shutdown waits for it.
        ReleaseDevice();
        Audio::Shutdown();
        Audio::SetDeviceOpener({});
        ResetProcessStateForTests();
        engine::SetLogSink(nullptr);
        Resources::SetAssetRoot(QUADRELLE_ASSET_DIR);
        fs::remove_all(dir_);
    }

    // One frame of the loop: real time advances by `real`, frame time by `frame`.
    static void Frame(float frame, double real) {
        Time::realtimeSinceStartup += real;
        World::Get().BeginFrame(frame);
        World::Get().EndFrame();
    }

    // As if the process started again: the next read comes from the file.
    static void StorePreference(const char* key, int value) {
        Preferences::SetInt(key, value);
        Preferences::Save();
        Preferences::Unload();
    }

    // Updates as the frames would until the device opening has finished (a few seconds at most).
    static void FinishOpening() {
        for (int i = 0; i < 5000 && Audio::opening(); ++i) {
            Audio::Update();
            if (Audio::opening()) SDL_Delay(1);
        }
    }

    // Opens SDL2_mixer on the named SDL driver and waits for it ("dummy" needs no sound card).
    static void OpenDevice(const char* driver) {
        testing_support::SetEnv("SDL_AUDIODRIVER", driver);
        Audio::Init(true);
        FinishOpening();
        testing_support::UnsetEnv("SDL_AUDIODRIVER");
    }

    // Makes the device opener wait until ReleaseDevice, then hand back `device` (nullptr: the
    // opening fails with `error`).
    void OpenSlowly(std::unique_ptr<engine::AudioBackend> device, std::string error = "") {
        auto made = std::make_shared<std::unique_ptr<engine::AudioBackend>>(std::move(device));
        std::shared_future<void> released = release_.get_future().share();
        Audio::SetDeviceOpener([made, released, error](std::string* why) {
            released.wait();
            if (!*made) *why = error;
            return std::move(*made);
        });
    }
    void ReleaseDevice() {
        if (released_) return;
        released_ = true;
        release_.set_value();
    }

    void CaptureWarnings() {
        warnings_.clear();
        engine::SetLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level != engine::LogLevel::Info) warnings_.push_back(line);
        });
    }

    fs::path dir_;
    std::vector<std::string> warnings_;
    std::promise<void> release_;
    bool released_ = false;
};

// A device stand-in: plays like the null backend and writes down what it is asked to do.
class RecordingDevice final : public engine::AudioBackend {
public:
    struct Record {
        std::vector<std::string> calls;
        std::vector<std::string> loaded;
        std::thread::id closedOn;
    };
    explicit RecordingDevice(std::shared_ptr<Record> record)
        : record_(std::move(record)), null_(engine::CreateNullBackend()) {}
    ~RecordingDevice() override { record_->closedOn = std::this_thread::get_id(); }

    const char* name() const override { return "recording"; }
    bool LoadClip(const std::string& path, std::uint32_t* handle, float* length,
                  std::string* error) override {
        if (!null_->LoadClip(path, handle, length, error)) return false;
        record_->loaded.resize(*handle + 1);
        record_->loaded[*handle] = fs::path(path).stem().string();
        return true;
    }
    void FreeClip(std::uint32_t handle) override { null_->FreeClip(handle); }
    int AcquireVoice() override { return null_->AcquireVoice(); }
    void ReleaseVoice(int voice) override { null_->ReleaseVoice(voice); }
    bool Play(int voice, std::uint32_t clip, bool loop, float volume) override {
        char line[96];
        std::snprintf(line, sizeof line, "play %s%s at %.2f",
                      clip < record_->loaded.size() ? record_->loaded[clip].c_str() : "?",
                      loop ? " looping" : "", volume);
        record_->calls.push_back(line);
        return null_->Play(voice, clip, loop, volume);
    }
    void Pause(int voice) override {
        record_->calls.push_back("pause");
        null_->Pause(voice);
    }
    void Resume(int voice) override {
        record_->calls.push_back("resume");
        null_->Resume(voice);
    }
    void Stop(int voice) override { null_->Stop(voice); }
    void SetVolume(int voice, float volume) override { null_->SetVolume(voice, volume); }
    bool IsPlaying(int voice) const override { return null_->IsPlaying(voice); }
    bool PlayOneShot(int voice, std::uint32_t clip, float volume) override {
        return null_->PlayOneShot(voice, clip, volume);
    }

private:
    std::shared_ptr<Record> record_;
    std::unique_ptr<engine::AudioBackend> null_;
};

TEST_F(AudioTest, SwitchesAreOnOnlyWhenStoredAsOne) {
    struct Case {
        bool stored;
        int value;
        bool on;
    };
    const Case cases[] = {
        {false, 0, true}, {true, 1, true}, {true, 0, false}, {true, 2, false}, {true, -1, false}};
    for (const char* key : {"music", "sound"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + " stored " +
                         (c.stored ? std::to_string(c.value) : "nothing"));
            Preferences::Load();
            Preferences::DeleteKey("music");
            Preferences::DeleteKey("sound");
            if (c.stored) Preferences::SetInt(key, c.value);
            Preferences::Save();
            Preferences::Unload();
            const bool read =
                std::string(key) == "music" ? AudioManager::HasMusic() : AudioManager::HasSound();
            EXPECT_EQ(read, c.on);
        }
    }
}

TEST_F(AudioTest, SetMusicAndSetSoundSaveAtOnceAndUpdateTheCache) {
    StorePreference("sound", 2);
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(AudioManager::hasMusic);
    EXPECT_FALSE(AudioManager::hasSound);

    AudioManager::SetMusic(false);
    AudioManager::SetSound(true);
    EXPECT_FALSE(AudioManager::hasMusic);
    EXPECT_TRUE(AudioManager::hasSound);
    // Nothing else saves: the values must already be in the file.
    Preferences::Unload();
    EXPECT_FALSE(AudioManager::HasMusic());
    EXPECT_TRUE(AudioManager::HasSound());
    EXPECT_EQ(Preferences::GetInt("music", -5), 0);
    EXPECT_EQ(Preferences::GetInt("sound", -5), 1);
}

TEST_F(AudioTest, CreationLoadsEveryClipOntoSixQuietSources) {
    const std::uint64_t starts = Audio::clipStarts();
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->Initialized());
    EXPECT_EQ(audio->gameObject()->name(), "(singleton) AudioManager");
    EXPECT_TRUE(audio->gameObject()->persistent());

    for (AudioSource* source : audio->audioSources) {
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->gameObject(), audio->gameObject());
        EXPECT_FALSE(source->playOnAwake);
    }
    ASSERT_NE(audio->gameOver, nullptr);
    EXPECT_EQ(audio->gameOver->name(), "Sound/FailLevel");

    // Loading again keeps the same six sources.
    audio->loadResources();
    EXPECT_EQ(World::Get().CountObjectsOfType<AudioSource>(), 6);

    // None plays by itself, even after a few frames.
    for (int f = 0; f < 3; ++f) Frame(1.0f / 60, 1.0 / 60);
    EXPECT_EQ(Audio::clipStarts(), starts);
    for (AudioSource* source : audio->audioSources) EXPECT_FALSE(source->isPlaying());
}

// Each sound of the game plays its own clip at its own volume, looping only for music.
TEST_F(AudioTest, EachEventPlaysItsClipAtItsVolume) {
    AudioManager* audio = AudioManager::Instance();
    struct Case {
        const char* event;
        void (AudioManager::*play)();
        const char* clip;
        float volume;
        bool loop;
    };
    const Case cases[] = {
        {"game music", &AudioManager::PlayGameMusic, "Sound/Gameplay", 0.8f, true},
        {"menu music", &AudioManager::PlayMenuMusic, "Sound/Intro", 0.5f, true},
        {"button", &AudioManager::PlayButtonClick, "Sound/clickmenus", 1.0f, false},
        {"lines removed", &AudioManager::PlayLineRemove, "Sound/lineremoved", 0.5f, false},
        {"lines landed", &AudioManager::PlayLineLand, "Sound/soundcut", 0.3f, false},
        {"piece turned", &AudioManager::PlayLineSwipe, "Sound/peacelands", 0.35f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        for (AudioSource* source : audio->audioSources) source->Stop();
        (audio->*c.play)();
        std::vector<AudioSource*> playing;
        for (AudioSource* source : audio->audioSources)
            if (source->isPlaying()) playing.push_back(source);
        ASSERT_EQ(playing.size(), 1u);
        ASSERT_NE(playing[0]->clip(), nullptr);
        EXPECT_EQ(playing[0]->clip()->name(), c.clip);
        EXPECT_FLOAT_EQ(playing[0]->volume(), c.volume);
        EXPECT_EQ(playing[0]->loop, c.loop);
    }
}

// A button with the press listener clicks when pressed, and keeps the press handler it had.
TEST_F(AudioTest, AMenuButtonClicksWhenPressed) {
    AudioManager* audio = AudioManager::Instance();
    engine::GameObject* object = engine::GameObject::Create("button");
    auto* button = object->AddComponent<engine::UIButton>();
    int ownPresses = 0;
    button->onPointerDown = [&] { ++ownPresses; };
    object->AddComponent<MenuButtonListener>();
    Frame(1.0f / 60, 1.0 / 60);
    for (AudioSource* source : audio->audioSources) source->Stop();
    button->onPointerDown();
    EXPECT_EQ(ownPresses, 1);
    EXPECT_TRUE(audio->Source(AudioRole::BUTTON_CLICK)->isPlaying());
}

TEST_F(AudioTest, GameMusicStartsOnceAndPauseOnlyActsWhilePlaying) {
    AudioManager* audio = AudioManager::Instance();
    AudioSource* music = audio->Source(AudioRole::GAME_MUSIC);
    const std::uint64_t starts = Audio::clipStarts();

    // Not playing: the pause does nothing, and the next play is a fresh start.
    audio->PauseGameMusic();
    EXPECT_FALSE(music->isPaused());
    audio->PlayGameMusic();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Audio::clipStarts(), starts + 1);
    audio->PlayGameMusic();
    audio->RePlayGameMusic();
    EXPECT_EQ(Audio::clipStarts(), starts + 1);

    // Paused, the play resumes it rather than starting it over.
    audio->PauseGameMusic();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    audio->PlayGameMusic();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Audio::clipStarts(), starts + 1);

    audio->StopGameMusic();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->isPaused());
}

TEST_F(AudioTest, SwitchesGateOnlyTheStartOfPlayback) {
    AudioManager* audio = AudioManager::Instance();
    audio->PlayGameMusic();
    AudioManager::SetSound(false);
    AudioManager::SetMusic(false);
    // The running track is left to its caller to stop.
    EXPECT_TRUE(audio->Source(AudioRole::GAME_MUSIC)->isPlaying());
    audio->StopGameMusic();

    const std::uint64_t starts = Audio::clipStarts();
    audio->PlayGameMusic();
    audio->PlayMenuMusic();
    audio->PlayButtonClick();
    audio->PlayLineRemove();
    audio->PlayLineLand();
    audio->PlayLineSwipe();
    audio->PlayGameOver();
    EXPECT_EQ(Audio::clipStarts(), starts);
    for (AudioSource* source : audio->audioSources) EXPECT_FALSE(source->isPlaying());

    AudioManager::SetSound(true);
    audio->PlayGameOver();
    EXPECT_EQ(Audio::clipStarts(), starts + 1);
    // A one-shot is not the source's own clip.
    EXPECT_FALSE(audio->Source(AudioRole::BUTTON_CLICK)->isPlaying());
    audio->PlayLineLand();
    EXPECT_TRUE(audio->Source(AudioRole::LINE_LAND)->isPlaying());
}

TEST_F(AudioTest, MenuMusicFadesOnRealTimeAcrossASceneLoad) {
    World::Get().RegisterScene(0, [] { engine::GameObject::Create("menu"); });
    World::Get().RegisterScene(1, [] { engine::GameObject::Create("game"); });
    World::Get().LoadScene(0);
    World::Get().Flush();
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->Source(AudioRole::MENU_MUSIC);

    // Not playing: no fade starts.
    const int running = engine::RoutineScheduler::RunningCount();
    audio->StopMenuMusic();
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), running);

    audio->PlayMenuMusic();
    ASSERT_TRUE(menu->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.5f);
    Frame(1.0f / 60, 1.0 / 60);

    audio->StopMenuMusic();
    World::Get().LoadScene(1);
    // Frame time runs far faster than real time; the fade must follow real time alone.
    const float frameStep = 0.25f;
    const double realStep = 1.0 / 60;
    float previous = menu->volume();
    int frame = 0;
    for (; frame < 120 && menu->isPlaying(); ++frame) {
        Frame(frameStep, realStep);
        // 0.35 s in: x = 0.49, progress 1 - (3x^2 - 2x^3) = 0.515.
        if (frame + 1 == 21) {
            EXPECT_NEAR(menu->volume(), 0.2575f, 1e-3);
        }
        if (menu->isPlaying()) {
            EXPECT_LE(menu->volume(), previous);
            previous = menu->volume();
        }
    }
    EXPECT_EQ(World::Get().activeScene(), 1);
    // Progress reaches 0.01 at about 0.6726 s: after frame 41 (0.683 s); it stops the frame after.
    EXPECT_EQ(frame, 42);
    EXPECT_LT(previous, 0.005f);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.5f);

    audio->PlayMenuMusic();
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_FLOAT_EQ(menu->volume(), 0.5f);
}

TEST_F(AudioTest, MissingOrBrokenClipsLeaveTheirSourcesSilent) {
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets / "Sound");
    fs::copy_file(fs::path(QUADRELLE_ASSET_DIR) / "Sound/clickmenus.wav",
                  assets / "Sound/clickmenus.wav");
    std::ofstream(assets / "Sound/Intro.wav") << "not a sound at all";
    std::ofstream(assets / "Sound/Gameplay.ogg") << "OggS but nothing more";
    Resources::SetAssetRoot(assets.string());
    CaptureWarnings();

    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->gameMusicClip[0], nullptr);
    EXPECT_EQ(audio->gameMusicClip[1], nullptr);
    EXPECT_NE(audio->clickMenuSound, nullptr);
    EXPECT_EQ(audio->gameOver, nullptr);
    // One line for each of the six paths that did not load, none more when asked again.
    EXPECT_EQ(warnings_.size(), 6u);
    EXPECT_EQ(Resources::LoadAudioClip("Sound/Intro"), nullptr);
    EXPECT_EQ(warnings_.size(), 6u);

    const std::uint64_t starts = Audio::clipStarts();
    audio->PlayMenuMusic();
    audio->PlayGameMusic();
    audio->PlayLineRemove();
    audio->PlayGameOver();
    audio->StopMenuMusic();
    EXPECT_FALSE(audio->Source(AudioRole::MENU_MUSIC)->isPlaying());
    EXPECT_FALSE(audio->Source(AudioRole::GAME_MUSIC)->isPlaying());
    EXPECT_EQ(Audio::clipStarts(), starts);
    audio->PlayButtonClick();
    EXPECT_EQ(Audio::clipStarts(), starts + 1);
}

TEST_F(AudioTest, SilentSourceKeepsPlaybackStateOnFrameTime) {
    auto clip = Resources::LoadAudioClip("Sound/lineremoved");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length(), 1.1f, 0.01f);
    EXPECT_EQ(Resources::LoadAudioClip("Sound/lineremoved"), clip);

    AudioSource* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->Play();
    for (int i = 0; i < 4; ++i) Frame(0.25f, 0.0);
    EXPECT_TRUE(source->isPlaying());  // 1.0 s of 1.1 s
    Frame(0.25f, 0.0);
    EXPECT_FALSE(source->isPlaying());

    // Play after the end starts over; a pause holds the position however long it lasts.
    source->Play();
    Frame(0.5f, 0.0);
    source->Pause();
    for (int i = 0; i < 20; ++i) Frame(0.5f, 0.0);
    EXPECT_TRUE(source->isPaused());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frame(0.5f, 0.0);
    EXPECT_TRUE(source->isPlaying());  // 1.0 s played
    Frame(0.25f, 0.0);
    EXPECT_FALSE(source->isPlaying());

    // A new clip stops the old one; looping never ends; disabling stops.
    source->Play();
    source->SetClip(Resources::LoadAudioClip("Sound/Intro"));
    EXPECT_FALSE(source->isPlaying());
    source->loop = true;
    source->Play();
    for (int i = 0; i < 40; ++i) Frame(1.0f, 0.0);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());

    // Without a clip nothing plays.
    AudioSource* empty = engine::GameObject::Create("mute")->AddComponent<AudioSource>();
    const std::uint64_t starts = Audio::clipStarts();
    empty->Play();
    empty->PlayOneShot(nullptr);
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(Audio::clipStarts(), starts);
}

// The menu track fades out over the first frames of the game track: both play at once, then
// only the game's. Both tracks are the long ones, whole minutes before they repeat.
TEST_F(AudioTest, MenuTrackFadesWhileTheGameTrackStarts) {
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->audioSources[5];
    AudioSource* game = audio->audioSources[0];
    for (AudioSource* music : {menu, game}) {
        ASSERT_NE(music->clip(), nullptr);
        EXPECT_GE(music->clip()->length(), 120.0f) << music->clip()->name();
    }
    audio->PlayMenuMusic();
    Frame(1.0f / 60, 1.0 / 60);
    audio->StopMenuMusic();
    audio->PlayGameMusic();
    int together = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Frame(1.0f / 60, 1.0 / 60);
        if (menu->isPlaying() && game->isPlaying()) ++together;
    }
    // About 0.67 s of overlap, then the menu track stops and the game track plays on.
    EXPECT_GE(together, 38);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_TRUE(game->isPlaying());
}

// On a device the long tracks stream from their files: two play at once, and what the backend
// holds decoded stays far below one track's samples (144 s of 44.1 kHz stereo is 25 MB).
TEST_F(AudioTest, DeviceStreamsTheLongTracksTwoAtOnce) {
    OpenDevice("dummy");
    ASSERT_TRUE(Audio::deviceOpen());
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->audioSources[5];
    AudioSource* game = audio->audioSources[0];
    EXPECT_NEAR(game->clip()->length(), 144.0f, 0.1f);
    EXPECT_NEAR(menu->clip()->length(), 128.0f, 0.1f);
    // Effects are decoded in the background and taken over at their first play.
    audio->PlayButtonClick();
    EXPECT_TRUE(audio->audioSources[1]->isPlaying());
    const std::size_t effects = Audio::Backend().DecodedBytes();
    EXPECT_GT(effects, 0u);

    audio->PlayMenuMusic();
    Frame(1.0f / 60, 1.0 / 60);
    audio->StopMenuMusic();
    audio->PlayGameMusic();
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_TRUE(game->isPlaying());
    // Let the audio thread pull a few pieces of both.
    SDL_Delay(60);
    EXPECT_LT(Audio::Backend().DecodedBytes(), effects + 256 * 1024);
    for (int frame = 0; frame < 60 && menu->isPlaying(); ++frame) Frame(1.0f / 60, 1.0 / 60);
    EXPECT_FALSE(menu->isPlaying());
    EXPECT_TRUE(game->isPlaying());

    audio->PauseGameMusic();
    EXPECT_TRUE(game->isPaused());
    audio->PlayGameMusic();
    EXPECT_TRUE(game->isPlaying());
    audio->StopGameMusic();
    EXPECT_FALSE(game->isPlaying());
    EXPECT_LT(Audio::Backend().DecodedBytes(), effects + 1024);
    Audio::Shutdown();
}

// The music as Ogg Vorbis, as the web build stages it: an .ogg is taken before a .wav of the same
// name, a damaged .ogg gives way to the .wav, and on a device the compressed tracks stream as
// the WAV ones do (decoded whole, two would be 50 MB), with the same lengths on both backends.
TEST_F(AudioTest, OggMusicIsTakenFirstAndStreamsOnTheDevice) {
    if (std::system("oggenc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
    const fs::path assets = dir_ / "assets";
    const fs::path sound = assets / "Sound";
    fs::create_directories(sound);
    for (const char* effect : {"FailLevel", "clickmenus", "lineremoved", "peacelands", "soundcut"})
        fs::copy_file(fs::path(QUADRELLE_ASSET_DIR) / "Sound" / (std::string(effect) + ".wav"),
                      sound / (std::string(effect) + ".wav"));
    std::ofstream(sound / "lineremoved.ogg") << "OggS but nothing more";
    std::map<std::string, double> seconds;
    for (const char* track : {"Gameplay", "Intro"}) {
        const fs::path wav = fs::path(QUADRELLE_MUSIC_DIR) / (std::string(track) + ".wav");
        const std::string command = "oggenc --quiet --quality 3 --output " +
                                    (sound / (std::string(track) + ".ogg")).string() + " " +
                                    wav.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        engine::WavInfo info;
        std::string error;
        ASSERT_TRUE(engine::ReadWavInfo(wav.string(), &info, &error)) << error;
        seconds[track] = info.seconds();
        // Beside it a .wav that is not a sound: only the .ogg can load.
        std::ofstream(sound / (std::string(track) + ".wav")) << "not a sound at all";
    }
    Resources::SetAssetRoot(assets.string());
    CaptureWarnings();

    for (const char* track : {"Gameplay", "Intro"}) {
        auto clip = Resources::LoadAudioClip(std::string("Sound/") + track);
        ASSERT_NE(clip, nullptr) << track;
        EXPECT_NEAR(clip->length(), seconds[track], 1e-3) << track;
    }
    ASSERT_NE(Resources::LoadAudioClip("Sound/lineremoved"), nullptr);
    EXPECT_NEAR(Resources::LoadAudioClip("Sound/lineremoved")->length(), 1.1f, 0.01f);

    OpenDevice("dummy");
    ASSERT_TRUE(Audio::deviceOpen());
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->Source(AudioRole::MENU_MUSIC);
    AudioSource* game = audio->Source(AudioRole::GAME_MUSIC);
    ASSERT_NE(menu->clip(), nullptr);
    ASSERT_NE(game->clip(), nullptr);
    EXPECT_NEAR(menu->clip()->length(), seconds["Intro"], 1e-3);
    EXPECT_NEAR(game->clip()->length(), seconds["Gameplay"], 1e-3);
    EXPECT_NE(audio->lineRemove, nullptr);
    const std::size_t loaded = Audio::Backend().DecodedBytes();

    audio->PlayMenuMusic();
    audio->StopMenuMusic();
    audio->PlayGameMusic();
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_TRUE(game->isPlaying());
    // The audio thread decodes pieces of both as it plays; what is held stays a few pieces.
    for (int i = 0; i < 5000 && Audio::Backend().DecodedBytes() <= loaded; ++i) SDL_Delay(1);
    EXPECT_GT(Audio::Backend().DecodedBytes(), loaded);
    EXPECT_LT(Audio::Backend().DecodedBytes(), loaded + 256 * 1024);
    EXPECT_LT(loaded, 2u * 1024 * 1024);
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    Audio::Shutdown();
}

// The device backend on SDL's dummy driver, which opens without a sound card.
TEST_F(AudioTest, DeviceBackendPlaysAndFallsBackWithOneLine) {
    std::vector<std::string> lines;
    engine::SetLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });

    OpenDevice("no_such_driver");
    EXPECT_FALSE(Audio::deviceOpen());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device ("), std::string::npos);
    EXPECT_NE(lines[0].find("); running silent"), std::string::npos);
    EXPECT_STREQ(Audio::backendName(), "null");

    lines.clear();
    Audio::Init(false);
    EXPECT_FALSE(Audio::opening());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("running silent"), std::string::npos);

    lines.clear();
    OpenDevice("dummy");
    ASSERT_TRUE(Audio::deviceOpen()) << (lines.empty() ? "" : lines.back());
    EXPECT_STREQ(Audio::backendName(), "SDL2_mixer");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sound device open: "), std::string::npos);
    EXPECT_NE(lines[0].find(engine::kSdlMixerLibrary), std::string::npos) << lines[0];

    auto clip = Resources::LoadAudioClip("Sound/FailLevel");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length(), 3.0f, 0.01f);
    AudioSource* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->SetVolume(0.25f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    const std::uint64_t starts = Audio::clipStarts();
    source->PlayOneShot(Resources::LoadAudioClip("Sound/clickmenus"));
    EXPECT_EQ(Audio::clipStarts(), starts + 1);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    // After shutdown the old clip and voice are stale, and new loads use the null backend.
    source->Play();
    Audio::Shutdown();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    auto again = Resources::LoadAudioClip("Sound/FailLevel");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, clip);
    source->SetClip(again);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_STREQ(Audio::backendName(), "null");
}

// The mixer library is loaded by name when the device opens. One that is missing, or that lacks
// a function the backend calls, is refused with an error naming it, and stays refused.
TEST(SdlMixerLibraryTest, LoadsOnlyWhenWholeAndNamesWhatIsMissing) {
    struct Case {
        const char* library;
        bool loads;
        const char* error;
    };
#if defined(_WIN32)
    const Case sdlItself = {"SDL2.dll", false, "SDL2.dll has no Mix_"};
#else
    const Case sdlItself = {"libSDL2-2.0.so.0", false, "libSDL2-2.0.so.0 has no Mix_"};
#endif
    const Case cases[] = {
        {engine::kSdlMixerLibrary, true, ""},
        {"libquadrelle-no-such-mixer.so.0", false,
         "libquadrelle-no-such-mixer.so.0 could not be loaded: "},
        // SDL itself loads, but has none of the mixer's functions.
        sdlItself,
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            EXPECT_EQ(engine::LoadSdlMixer(c.library, &error), c.loads) << c.library;
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
        }
    }
}

// While the device opens the game plays on: the menu track loops, the game track is paused and
// a click was stopped. The hand-over starts on the device what still plays, as it was.
TEST_F(AudioTest, DeviceTakesOverWhatPlaysWhileItOpened) {
    auto record = std::make_shared<RecordingDevice::Record>();
    OpenSlowly(std::make_unique<RecordingDevice>(record));
    Audio::Init(true);
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->Source(AudioRole::MENU_MUSIC);
    AudioSource* game = audio->Source(AudioRole::GAME_MUSIC);
    AudioSource* click = audio->Source(AudioRole::BUTTON_CLICK);
    audio->PlayMenuMusic();
    menu->SetVolume(0.4f);
    audio->PlayGameMusic();
    audio->PauseGameMusic();
    audio->PlayButtonClick();
    click->Stop();
    Frame(1.0f / 60, 1.0 / 60);
    Audio::Update();
    EXPECT_TRUE(Audio::opening());
    EXPECT_FALSE(Audio::deviceOpen());
    EXPECT_STREQ(Audio::backendName(), "null");
    EXPECT_TRUE(menu->isPlaying());

    ReleaseDevice();
    FinishOpening();
    ASSERT_TRUE(Audio::deviceOpen());
    EXPECT_STREQ(Audio::backendName(), "recording");
    // Every clip loaded so far is on the device; only the two tracks started there.
    EXPECT_EQ(record->loaded.size(), 7u);
    EXPECT_EQ(record->calls, (std::vector<std::string>{"play Intro looping at 0.40",
                                                       "play Gameplay looping at 0.80", "pause"}));
    EXPECT_TRUE(menu->isPlaying());
    EXPECT_TRUE(game->isPaused());
    EXPECT_FALSE(game->isPlaying());
    EXPECT_FALSE(click->isPlaying());

    // From now on the sources play on the device, with the handles they had.
    record->calls.clear();
    audio->PlayGameMusic();
    EXPECT_TRUE(game->isPlaying());
    audio->PlayButtonClick();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(record->calls, (std::vector<std::string>{"resume", "play clickmenus at 1.00"}));
}

// A device that fails to open changes nothing: the null backend plays on and one warning, logged
// on the main thread, says so.
TEST_F(AudioTest, ADeviceThatFailsToOpenLeavesTheGameSilentWithOneLine) {
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
    engine::SetLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Info) return;
        lines.push_back(line);
        threads.push_back(std::this_thread::get_id());
    });
    OpenSlowly(nullptr, "no card here");
    Audio::Init(true);
    AudioManager* audio = AudioManager::Instance();
    AudioSource* menu = audio->Source(AudioRole::MENU_MUSIC);
    audio->PlayMenuMusic();
    ReleaseDevice();
    FinishOpening();
    for (int f = 0; f < 3; ++f) Audio::Update();

    ASSERT_EQ(lines, (std::vector<std::string>{"no sound device (no card here); running silent"}));
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_FALSE(Audio::deviceOpen());
    EXPECT_STREQ(Audio::backendName(), "null");
    EXPECT_TRUE(menu->isPlaying());
    audio->PlayButtonClick();
    EXPECT_TRUE(audio->Source(AudioRole::BUTTON_CLICK)->isPlaying());
}

// Shutting down while the device still opens waits for it and closes it on this thread; what the
// game held goes stale as after any shutdown.
TEST_F(AudioTest, ShutdownWhileTheDeviceOpensClosesIt) {
    auto record = std::make_shared<RecordingDevice::Record>();
    OpenSlowly(std::make_unique<RecordingDevice>(record));
    Audio::Init(true);
    AudioManager* audio = AudioManager::Instance();
    audio->PlayMenuMusic();
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ReleaseDevice();
    });
    Audio::Shutdown();
    releaser.join();
    EXPECT_EQ(record->closedOn, std::this_thread::get_id());
    EXPECT_TRUE(record->calls.empty());
    EXPECT_FALSE(Audio::opening());
    EXPECT_FALSE(Audio::deviceOpen());
    EXPECT_FALSE(audio->Source(AudioRole::MENU_MUSIC)->isPlaying());
}

}  // namespace
