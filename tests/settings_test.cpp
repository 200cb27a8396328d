// The SETTINGS card and the pause card's choices: the volumes kept in the preferences and applied
// to the sound, the card's sliders by keys and pointer, fullscreen and the like page through the
// platform, CONTROLS over the card, the back key closing one card at a time; on the pause card
// RESTART, SETTINGS and MENU asking before the run is dropped; and headless runs that open each
// card by script and find its words laid out inside the window, none over another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "audio/AudioManager.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "hud/HowToPlayCard.h"
#include "hud/SettingsCard.h"
#include "menu/ExitPopUpUtils.h"
#include "menu/MainMenuHandler.h"
#include "scenes/MenuScene.h"
#include "services/AnalyticsClient.h"
#include "services/AppPlatform.h"
#include "services/LeaderBoardHandler.h"
#include "services/SharePlatform.h"
#include "tests/board_test_support.h"
#include "ui/ConfirmCard.h"
#include "ui/MainDialog.h"
#include "ui/ServiceToast.h"

namespace {

using engine::GameObject;
using engine::Key;
using engine::Preferences;
using Volume = SettingsCard::Volume;

engine::UIButton* FindButton(GameObject* root, const std::string& name) {
    if (root->name() == name)
        if (auto* button = root->GetComponent<engine::UIButton>()) return button;
    for (GameObject* child : root->children())
        if (engine::UIButton* found = FindButton(child, name)) return found;
    return nullptr;
}

// One step as the shell runs it: the frame's presses, the UI's turn, then the world's.
void Frame(const std::function<void()>& input = nullptr) {
    engine::UISystem::Layout(540, 960);
    engine::Input::BeginEvents();
    if (input) input();
    engine::UISystem::HandleInput();
    testing_support::StepFrames(1);
    engine::Input::BeginEvents();
}
void Press(Key key) {
    Frame([key] { engine::PressKey(key); });
}
glm::vec2 CentreOf(const engine::UIButton* button) {
    const auto* rect = button->gameObject()->GetComponent<engine::UIRect>();
    return rect->screenMin + rect->screenSize * 0.5f;
}
void Tap(const engine::UIButton* button) {
    engine::UISystem::Layout(540, 960);
    const glm::vec2 at = CentreOf(button);
    Frame([at] {
        engine::Input::PointerPressed(at, engine::Time::time);
        engine::Input::PointerReleased(at, engine::Time::time + 0.05);
    });
}
// Runs frames until `done` (at most two seconds of them); false if it never came.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 120 && !done(); ++i) Frame();
    return done();
}

class VolumeTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AudioManager::ResetForTests();
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        AudioManager::ResetForTests();
        WorldTest::TearDown();
    }
    static float VolumeOf(AudioManager* audio, AudioRole role) {
        return audio->Source(role)->volume();
    }
};

// Each source plays at its own level times the player's volume for it: read from the file when
// the sound starts, applied at once when changed, music and effects apart, and kept through the
// menu music's fade.
TEST_F(VolumeTest, VolumesScaleEachSourceFromTheStartAndAtOnce) {
    Preferences::SetInt("musicVolume", 50);
    Preferences::SetInt("effectsVolume", 20);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Unload();
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    struct Case {
        AudioRole role;
        float own;
        bool music;
    } roles[] = {{AudioRole::GAME_MUSIC, 0.8f, true},    {AudioRole::MENU_MUSIC, 0.5f, true},
                 {AudioRole::BUTTON_CLICK, 1.0f, false}, {AudioRole::LINE_REMOVE, 0.5f, false},
                 {AudioRole::LINE_LAND, 0.3f, false},    {AudioRole::SLIDE_SIDES, 0.35f, false}};
    const auto expect = [&](float music, float effects) {
        for (const Case& c : roles)
            EXPECT_NEAR(VolumeOf(audio, c.role), c.own * (c.music ? music : effects), 1e-5f)
                << static_cast<int>(c.role);
    };
    expect(0.5f, 0.2f);
    AudioManager::SetMusicVolume(100);
    expect(1.0f, 0.2f);
    AudioManager::SetEffectsVolume(0);
    expect(1.0f, 0.0f);

    // The fade starts from the player's level and leaves the source at it.
    AudioManager::SetMusicVolume(60);
    AudioManager::hasMusic = true;
    audio->PlayMenuMusic();
    audio->StopMenuMusic();
    engine::Time::realtimeSinceStartup += 0.05;
    testing_support::StepFrames(1);
    const float fading = VolumeOf(audio, AudioRole::MENU_MUSIC);
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 0.5f * 0.6f);
    for (int i = 0; i < 120 && audio->Source(AudioRole::MENU_MUSIC)->isPlaying(); ++i) {
        engine::Time::realtimeSinceStartup += 1.0 / 60.0;
        testing_support::StepFrames(1);
    }
    EXPECT_FALSE(audio->Source(AudioRole::MENU_MUSIC)->isPlaying());
    EXPECT_NEAR(VolumeOf(audio, AudioRole::MENU_MUSIC), 0.5f * 0.6f, 1e-5f);
}

// The stored volume, in steps of 10 inside 0..100, whatever the file holds; one line that is
// not a number is skipped and the default stays.
TEST_F(VolumeTest, StoredValuesAreReadOnTheirStepsAndSetOnesSavedAtOnce) {
    const std::string& dir = dataDir;
    struct Case {
        const char* line;
        int volume;
    } cases[] = {{"", 100},
                 {"musicVolume=70", 70},
                 {"musicVolume=0", 0},
                 {"musicVolume=44", 40},
                 {"musicVolume=45", 50},
                 {"musicVolume=250", 100},
                 {"musicVolume=-20", 0},
                 {"musicVolume=loud", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(dir + "/preferences.txt") << c.line << "\neffectsVolume=30\n";
        Preferences::Unload();
        EXPECT_EQ(AudioManager::StoredMusicVolume(), c.volume);
        EXPECT_EQ(AudioManager::StoredEffectsVolume(), 30);
    }
    // A set volume is clamped to its step, kept for the run and already in the file.
    EXPECT_TRUE(AudioManager::SetMusicVolume(37));
    EXPECT_TRUE(AudioManager::SetEffectsVolume(101));
    EXPECT_EQ(AudioManager::musicVolume, 40);
    EXPECT_EQ(AudioManager::effectsVolume, 100);
    Preferences::Unload();
    EXPECT_EQ(AudioManager::StoredMusicVolume(), 40);
    EXPECT_EQ(AudioManager::StoredEffectsVolume(), 100);
}

struct NoAnalytics : AnalyticsClient {
    void LogScreen(const std::string&) override {}
};

class MenuSettingsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DataManager::ResetForTests();
        AudioManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        engine::UINavigation::Reset();
        engine::Random::InitState(11);
        AppPlatform::Install(&platform);
        AnalyticsClient::Install(&analytics);
        SharePlatform::Install(&share);
        engine::World& world = engine::World::Get();
        world.RegisterScene(0, BuildMenuScene);
        world.RegisterScene(1, [] {});
        world.LoadScene(0);
        world.Flush();
        testing_support::StepFrames(1);
        menu = world.FindObjectOfType<MainMenuHandler>();
        ASSERT_NE(menu, nullptr);
        settings = world.FindObjectOfType<SettingsCard>();
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        AppPlatform::Install(nullptr);
        AnalyticsClient::Install(nullptr);
        SharePlatform::Install(nullptr);
        DataManager::ResetForTests();
        AudioManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        WorldTest::TearDown();
    }
    void OpenFromTheDock() {
        engine::UIButton* open = FindButton(menu->mainMenuContainer, "Settings");
        ASSERT_NE(open, nullptr);
        // The dock hides under a card and shows again in the frame after it closed.
        const auto* dock = menu->bgMenu->gameObject()->GetComponent<engine::UIRect>();
        ASSERT_TRUE(WaitFor([dock] { return dock->alpha > 0.0f; }));
        Tap(open);
        ASSERT_TRUE(settings->IsOpen());
        Frame();
    }

    RecordingAppPlatform platform;
    NoAnalytics analytics;
    RecordingSharePlatform share;
    MainMenuHandler* menu = nullptr;
    SettingsCard* settings = nullptr;
};

// The focused slider takes Left and Right in steps of 10 and stops at its ends; Down walks on to
// the next; a tap on the track and a drag along it set the volume under the pointer. The
// slider, the value text and the stored volume agree.
TEST_F(MenuSettingsTest, SlidersByKeysTapAndDrag) {
    OpenFromTheDock();
    // The focus starts on the music slider.
    ASSERT_EQ(engine::UINavigation::focused(), settings->sliders[0].button);
    for (int i = 0; i < 3; ++i) Press(Key::Left);
    EXPECT_EQ(AudioManager::musicVolume, 70);
    Press(Key::Right);
    EXPECT_EQ(AudioManager::musicVolume, 80);
    Press(Key::Right);
    Press(Key::Right);
    Press(Key::Right);
    EXPECT_EQ(AudioManager::musicVolume, 100);
    EXPECT_EQ(settings->sliders[0].value->text, "100%");
    Press(Key::Down);
    EXPECT_EQ(engine::UINavigation::focused(), settings->sliders[1].button);
    for (int i = 0; i < 12; ++i) Press(Key::Left);
    EXPECT_EQ(AudioManager::effectsVolume, 0);
    EXPECT_EQ(AudioManager::musicVolume, 100);
    Preferences::Unload();
    EXPECT_EQ(AudioManager::StoredEffectsVolume(), 0);

    // The pointer: down at 30 % of the track, dragged to 80 %, up past its end.
    engine::UISystem::Layout(540, 960);
    const engine::UIRect* track = settings->sliders[0].track;
    const float y = track->screenMin.y + track->screenSize.y * 0.5f;
    const auto at = [&](float t) {
        return glm::vec2(track->screenMin.x + track->screenSize.x * t, y);
    };
    Frame([&] { engine::Input::PointerPressed(at(0.3f), engine::Time::time); });
    EXPECT_EQ(AudioManager::musicVolume, 30);
    Frame([&] { engine::Input::PointerMoved(at(0.81f)); });
    EXPECT_EQ(AudioManager::musicVolume, 80);
    EXPECT_FLOAT_EQ(settings->sliders[0].fill->size.x, track->size.x * 0.8f);
    EXPECT_FLOAT_EQ(settings->sliders[0].knob->anchoredPosition.x, track->size.x * 0.8f);
    Frame([&] { engine::Input::PointerReleased(at(1.4f), engine::Time::time); });
    Frame([&] { engine::Input::PointerMoved(at(0.0f)); });
    EXPECT_EQ(AudioManager::musicVolume, 80) << "the drag went on after the release";
    EXPECT_EQ(settings->sliders[0].value->text, "80%");

    // With SOUND off the volumes say they are muted.
    menu->ToogleSound();
    settings->Close();
    OpenFromTheDock();
    EXPECT_EQ(settings->sliders[0].value->text, "MUTED \xC2\xB7 80%");
}

// FULLSCREEN asks the platform and shows what it did: on when it went, off with a toast when it
// was refused. LIKE opens the maker's page, and says so only when it could not.
TEST_F(MenuSettingsTest, FullscreenAndLikeReportOnlyWhatHappened) {
    OpenFromTheDock();
    EXPECT_EQ(settings->fullscreenCaption->text, "FULLSCREEN: OFF");
    Tap(settings->fullscreenButton);
    EXPECT_EQ(platform.fullscreenAsked, std::vector<bool>{true});
    EXPECT_EQ(settings->fullscreenCaption->text, "FULLSCREEN: ON");
    platform.fullscreenWorks = false;
    Tap(settings->fullscreenButton);
    EXPECT_EQ(platform.fullscreenAsked, (std::vector<bool>{true, false}));
    EXPECT_EQ(settings->fullscreenCaption->text, "FULLSCREEN: ON");
    std::string line;
    EXPECT_TRUE(ServiceToastShown(&line));
    EXPECT_EQ(line, "CANNOT LEAVE FULLSCREEN");

    Tap(settings->likeButton);
    ASSERT_FALSE(share.opened.empty());
    EXPECT_EQ(share.opened.back().rfind("https://", 0), 0u) << share.opened.back();
    share.opens = [](const std::string&) { return false; };
    Tap(settings->likeButton);
    EXPECT_TRUE(ServiceToastShown(&line));
    EXPECT_EQ(line, "COULD NOT OPEN THE PAGE");
    EXPECT_TRUE(settings->IsOpen());
}

// Esc closes one card at a time: CONTROLS' card first (the settings card comes back), then the
// settings card, and only then does the menu's own back key open the exit flow.
TEST_F(MenuSettingsTest, TheBackKeyClosesControlsThenSettingsThenReachesTheMenu) {
    OpenFromTheDock();
    auto* controls = engine::World::Get().FindObjectOfType<HowToPlayCard>();
    ASSERT_NE(controls, nullptr);
    Tap(settings->controlsButton);
    ASSERT_TRUE(controls->IsOpen());
    EXPECT_FALSE(settings->IsOpen());
    EXPECT_EQ(controls->hint->text, "TAP TO GO BACK");

    Press(Key::Escape);
    EXPECT_FALSE(controls->IsOpen());
    ASSERT_TRUE(WaitFor([&] { return settings->IsOpen(); }));
    EXPECT_FALSE(menu->exitPopUtils->pauseDialogRate->gameObject()->activeSelf());

    Press(Key::Escape);
    EXPECT_FALSE(settings->IsUp());
    EXPECT_TRUE(menu->mainMenuContainer->activeSelf());
    EXPECT_FALSE(menu->exitPopUtils->pauseDialogRate->gameObject()->activeSelf());
    EXPECT_EQ(platform.quits, 0);

    Frame();
    Press(Key::Escape);
    EXPECT_TRUE(menu->exitPopUtils->pauseDialogRate->gameObject()->activeSelf());
}

class PauseCardTest : public board_test::GameWithHudTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        AppPlatform::Install(&platform);
        engine::World::Get().RegisterScene(0, [] {});
        StartGame(SpawnControllerType::SURVIVAL);
        WaitForRest();
        hud->hideTutorialImage();
        Press(Key::P);
        ASSERT_TRUE(board->isStopped);
        ASSERT_TRUE(BackOnThePauseCard());
    }
    void TearDown() override {
        AppPlatform::Install(nullptr);
        BoardTest::TearDown();
    }
    engine::UIButton* PauseButton(const char* name) {
        engine::UIButton* button = FindButton(hud->pauseContainer, name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    bool BackOnThePauseCard() {
        // Open and come in: a tap lands where the card has settled.
        return WaitFor([&] {
                   return hud->pauseDialog->open() && !hud->pauseDialog->anim->playing();
               }) &&
               board->isStopped && engine::World::Get().activeScene() == 1;
    }
    RecordingAppPlatform platform;
};

// MENU asks first. KEEP PLAYING, Esc and the pad's B each close the question and leave the game
// paused on its pause card; the pause key waits while it is up; LEAVE goes to the menu.
TEST_F(PauseCardTest, MenuAsksBeforeLeavingAndEveryCancelKeepsTheRun) {
    ConfirmCard* leave = hud->leaveRunCard;
    ASSERT_NE(leave, nullptr);
    const std::function<void()> cancels[] = {
        [&] { Tap(leave->stayButton); }, [] { Press(Key::Escape); },
        [] { Frame([] { engine::PressKey(Key::Escape, false, engine::InputDevice::Gamepad); }); },
        // Return on the first focus: the safe answer.
        [] { Press(Key::Return); }};
    for (const auto& cancel : cancels) {
        Tap(PauseButton("Menu"));
        ASSERT_TRUE(leave->IsOpen());
        EXPECT_EQ(engine::World::Get().activeScene(), 1);
        Press(Key::P);
        EXPECT_TRUE(leave->IsOpen()) << "the pause key went through the question";
        EXPECT_TRUE(board->isStopped);
        cancel();
        EXPECT_FALSE(leave->IsUp());
        EXPECT_TRUE(BackOnThePauseCard());
        Frame();
    }
    Tap(PauseButton("Menu"));
    Tap(leave->confirmButton);
    Frame();
    EXPECT_EQ(engine::World::Get().activeScene(), 0);
}

// SETTINGS covers the pause card and Esc brings it back, still paused; its CONTROLS card shows
// over the pause backdrop (a tap on it reaches it and closes it); RESTART starts the same mode
// afresh.
TEST_F(PauseCardTest, SettingsComeBackToThePauseCardAndRestartPlaysTheModeAgain) {
    Tap(PauseButton("Settings"));
    ASSERT_TRUE(hud->settingsCard->IsOpen());
    EXPECT_FALSE(hud->pauseDialog->open());
    Press(Key::P);
    EXPECT_TRUE(hud->settingsCard->IsOpen());
    Tap(hud->settingsCard->controlsButton);
    ASSERT_TRUE(hud->howToPlay->IsOpen());
    Frame([] {
        engine::Input::PointerPressed({270, 300}, engine::Time::time);
        engine::Input::PointerReleased({270, 300}, engine::Time::time + 0.05);
    });
    EXPECT_FALSE(hud->howToPlay->IsOpen()) << "the tap did not reach the controls card";
    ASSERT_TRUE(WaitFor([&] { return hud->settingsCard->IsOpen(); }));
    EXPECT_TRUE(board->isStopped);
    Press(Key::Escape);
    EXPECT_FALSE(hud->settingsCard->IsUp());
    EXPECT_TRUE(BackOnThePauseCard());

    hud->SetScore(120);
    const SpawnController* before = board;
    Tap(PauseButton("Restart"));
    Frame();
    const GameSceneRefs& now = CurrentGameScene();
    ASSERT_NE(now.board, nullptr);
    EXPECT_NE(now.board, before);
    EXPECT_EQ(DataManager::Instance()->CurrentSpawnControllerType(), SpawnControllerType::SURVIVAL);
    EXPECT_EQ(now.hud->Score(), 0);
    EXPECT_FALSE(now.board->isStopped);
}

// The binary, headless and seeded, opens each card by its script's keys; the card's words are
// laid out in front, each inside the window and none over another, on three window shapes.
struct Label {
    std::string text;
    float x, y, w, h;
};
// The labels marked as in front, read from the JSON the binary wrote.
std::vector<Label> FrontLabels(const std::string& json) {
    std::vector<Label> labels;
    const std::string open = "{\"text\":\"";
    for (std::size_t at = json.find(open); at != std::string::npos; at = json.find(open, at + 1)) {
        Label label{};
        std::size_t i = at + open.size();
        for (; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] == '\\' && i + 1 < json.size()) {
                ++i;
                label.text += json[i] == 'n' ? '\n' : json[i];
            } else {
                label.text += json[i];
            }
        }
        const std::string rest = json.substr(i, json.find('}', i) - i);
        const auto number = [&rest](const std::string& key) {
            const std::size_t k = rest.find("\"" + key + "\":");
            return k == std::string::npos ? -1.0f : std::stof(rest.substr(k + key.size() + 3));
        };
        label.x = number("x");
        label.y = number("y");
        label.w = number("w");
        label.h = number("h");
        if (rest.find("\"front\":true") != std::string::npos) labels.push_back(label);
    }
    return labels;
}

TEST(SettingsBinary, EachCardOpensByScriptAndReadsAsItsWords) {
#if defined(_WIN32)
    GTEST_SKIP() << "runs the game through a POSIX shell's command line";
#endif
    struct Card {
        const char* name;
        const char* mode;
        const char* script;
        std::vector<std::string> words;
    };
    const Card cards[] = {
        {"settings from the dock",
         "",
         "0.5 key Down\n0.6 key Right\n0.7 key Right\n0.8 key Return\n",
         {"SETTINGS", "MUSIC", "EFFECTS", "100%", "FULLSCREEN: OFF", "CONTROLS", "LIKE QUADRELLE",
          "BACK"}},
        {"controls from settings",
         "",
         "0.5 key Down\n0.6 key Right\n0.7 key Right\n0.8 key Return\n"
         "1.0 key Down\n1.1 key Down\n1.2 key Down\n1.3 key Return\n",
         {"HOW TO PLAY", "P  pause", "PRESS SPACE TO GO BACK"}},
        {"settings from the pause card",
         "standard",
         "0.3 key Space\n0.6 key P\n1.3 key Down\n1.4 key Down\n1.5 key Return\n",
         {"SETTINGS", "MUSIC", "EFFECTS", "CONTROLS", "BACK"}},
        {"the leave question",
         "standard",
         "0.3 key Space\n0.6 key P\n1.3 key Tab shift\n1.4 key Return\n",
         {"LEAVE THIS RUN?", "KEEP PLAYING", "LEAVE"}},
    };
    const std::pair<int, int> windows[] = {{540, 960}, {1366, 768}, {320, 480}};
    for (const Card& card : cards) {
        for (const auto& [width, height] : windows) {
            SCOPED_TRACE(std::string(card.name) + " at " + std::to_string(width) + "x" +
                         std::to_string(height));
            const std::string dir = testing_support::MakeTempDir("cards");
            std::ofstream(dir + "/script.txt") << card.script << "2.5 end\n";
            const std::string command =
                std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                "' --headless --null-renderer --seed 7 --frames 600 --width " +
                std::to_string(width) + " --height " + std::to_string(height) +
                (*card.mode ? std::string(" --mode ") + card.mode : std::string()) +
                " --data-dir '" + dir + "' --script '" + dir + "/script.txt' --labels '" + dir +
                "/labels.json' 2>/dev/null";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const std::string json = testing_support::ReadText(dir + "/labels.json");
            const std::vector<Label> labels = FrontLabels(json);
            for (const std::string& word : card.words) {
                bool found = false;
                for (const Label& l : labels) found = found || l.text == word;
                EXPECT_TRUE(found) << word << " not in front: " << json;
            }
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const Label& a = labels[i];
                EXPECT_GE(a.x, 0.0f) << a.text;
                EXPECT_GE(a.y, 0.0f) << a.text;
                EXPECT_LE(a.x + a.w, static_cast<float>(width)) << a.text;
                EXPECT_LE(a.y + a.h, static_cast<float>(height)) << a.text;
                for (std::size_t j = i + 1; j < labels.size(); ++j) {
                    const Label& b = labels[j];
                    const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                                       b.y + b.h <= a.y;
                    EXPECT_TRUE(apart) << a.text << " over " << b.text;
                }
            }
            std::filesystem::remove_all(dir);
        }
    }
}

}  // namespace
