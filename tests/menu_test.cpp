// The main menu: lock marks on a first start and when the store loads late, the mode choice and
// the locked-mode dialog, the back key through panels, dialog and exit flow, the store link and
// the quit after it, the theme sequence's targets, the demo tower's top limit and its pools over
// minutes, the theme drift's boundaries, and a headless run from the menu into a game by taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "audio/AudioManager.h"
#include "board/ColoredMesh.h"
#include "board/GameLine.h"
#include "board/GameModes.h"
#include "colour/ColorUtils.h"
#include "colour/ThemeColorHandler.h"
#include "data/DataManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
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
#include "services/GameService.h"
#include "services/GameServiceCatalogue.h"
#include "services/LeaderBoardHandler.h"
#include "tests/FakeGameService.h"
#include "ui/GameServiceScreens.h"
#include "ui/MainDialog.h"
#include "ui/ServiceToast.h"
#include "ui/ShareUtils.h"

namespace {

using engine::GameObject;

struct RecordingAnalytics : AnalyticsClient {
    std::vector<std::string> screens;
    void LogScreen(const std::string& name) override { screens.push_back(name); }
};

class MenuTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DataManager::ResetForTests();
        AudioManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        engine::UINavigation::Reset();
        engine::Random::InitState(11);
        MainMenuHandler::fromGame = false;
        AppPlatform::Install(&platform);
        AnalyticsClient::Install(&analytics);
    }
    void TearDown() override {
        engine::World::Get().Shutdown();
        AppPlatform::Install(nullptr);
        AnalyticsClient::Install(nullptr);
        MainMenuHandler::fromGame = false;
        DataManager::ResetForTests();
        AudioManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
        WorldTest::TearDown();
    }

    // Loads the menu scene and runs its first frame (the scene start).
    void StartMenu() {
        engine::World& world = engine::World::Get();
        world.RegisterScene(0, BuildMenuScene);
        // The game is not under test here: an empty scene stands in for it.
        world.RegisterScene(1, [] {});
        world.LoadScene(0);
        world.Flush();
        Step(1);
        menu = world.FindObjectOfType<MainMenuHandler>();
        ASSERT_NE(menu, nullptr);
        exit = menu->exitPopUtils;
    }

    void Step(int frames, float dt = 1.0f / 60.0f) { testing_support::StepFrames(frames, dt); }

    // Ends the scene as the application's end would; the services start afresh after it.
    void EndWorld() {
        engine::World::Get().Shutdown();
        AudioManager::ResetForTests();
        LeaderBoardHandler::ResetForTests();
    }

    void PressBack() {
        engine::Input::BeginEvents();
        engine::Input::PressBack();
        Step(1);
        engine::Input::BeginEvents();
    }

    // A key pressed between frames through the keyboard mapping, then a frame with the UI's input
    // pass first, as the shell runs them.
    void PressKey(engine::Key key, bool shift = false) {
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
        engine::PressKey(key, shift);
        engine::UISystem::HandleInput();
        Step(1);
        engine::Input::BeginEvents();
    }

    const std::string& Label(int mode) const {
        return menu->modButtons[static_cast<std::size_t>(mode)]
            ->gameObject()
            ->GetComponent<engine::UIText>()
            ->text;
    }
    bool DetailShown(int mode) const {
        return menu->modButtons[static_cast<std::size_t>(mode)]
            ->gameObject()
            ->GetChild(0)
            ->activeSelf();
    }
    bool Shown(const MainDialog* dialog) const { return dialog->gameObject()->activeSelf(); }

    RecordingAppPlatform platform;
    RecordingAnalytics analytics;
    MainMenuHandler* menu = nullptr;
    ExitPopUpUtils* exit = nullptr;
};

// Writes a save file whose STANDARD best opens SURVIVAL, then forgets the store, as a new
// process would start.
void SaveStandardBest(float best) {
    DataManager* data = DataManager::Instance();
    data->Initialize();
    data->SetCurrentSpawnControllerType(SpawnControllerType::STANDARD);
    data->SetTopScore(best);
    ASSERT_TRUE(data->SaveData());
    DataManager::ResetForTests();
}

// A first start marks modes 1 to 3 and hides their first child; with the store still to load
// at scene start the marks follow its set-up, and a set-up after the scene has gone reaches
// nothing of it. The scene start also records the screen view, signs in once, and applies the
// first theme colours to everything the theme drives.
TEST_F(MenuTest, LockMarksOnAFirstStartAndWhenTheStoreLoadsLate) {
    DataManager::Instance()->Initialize();
    StartMenu();
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(Label(m) == "LOCKED\n", m > 0);
        EXPECT_EQ(DetailShown(m), m == 0);
    }
    EXPECT_EQ(analytics.screens, std::vector<std::string>{"MainMenu"});

    ASSERT_TRUE(menu->cubesMaterial);
    // The dock and the dialog's band are the strong shade, deepened when white would not read.
    const auto deepenedStrongShade = [this](const engine::Color& c) {
        const StackColor hsl = ColorUtils::FromColor(c);
        const StackColor strong = ColorUtils::FromColor(menu->themesColors[0]);
        EXPECT_NEAR(hsl.h, strong.h, 0.01f);
        EXPECT_LE(hsl.l, strong.l + 1e-6f);
    };
    deepenedStrongShade(menu->bgMenu->color);
    deepenedStrongShade(menu->bgUnlockLevel->color);
    EXPECT_EQ(menu->bgRenderer->material->GetColor("_TopColor"), menu->themesColors[0]);
    EXPECT_EQ(menu->bgRenderer->material->GetColor("_BottomColor"), menu->themesColors[1]);
    EXPECT_EQ(menu->cubesMaterial->GetColor("_FogColor"), menu->themesColors[1]);
    const engine::Color first = menu->themesColors[0];
    Step(3);
    EXPECT_NE(menu->themesColors[0], first) << "the drift moves on every 0.03 s";
    deepenedStrongShade(menu->bgMenu->color);

    EndWorld();
    DataManager::ResetForTests();
    SaveStandardBest(1000.0f);
    ASSERT_FALSE(DataManager::Instance()->Initialized());
    StartMenu();
    EXPECT_TRUE(DataManager::Instance()->Initialized());
    EXPECT_EQ(Label(1), "SURVIVAL\n");
    EXPECT_TRUE(DetailShown(1));
    EXPECT_EQ(Label(2), "LOCKED\n");
    EXPECT_EQ(Label(3), "LOCKED\n");

    EndWorld();
    DataManager::Instance()->Initialize();
}

// Writes a save file with a best score per mode, then forgets the store, as a new process would
// start.
void SaveBests(const std::array<float, 4>& bests) {
    DataManager* data = DataManager::Instance();
    data->Initialize();
    for (int m = 0; m < 4; ++m) {
        data->SetCurrentSpawnControllerType(static_cast<SpawnControllerType>(m));
        data->SetTopScore(bests[static_cast<std::size_t>(m)]);
    }
    ASSERT_TRUE(data->SaveData());
    DataManager::ResetForTests();
}

// The mode card has a button per entry of the mode table, with its title and its line, and is
// tall enough for all of them above its bottom row.
TEST_F(MenuTest, TheModeCardHasAButtonPerModeFromTheTable) {
    StartMenu();
    menu->mainMenuContainer->SetActive(false);
    menu->gameModContainer->SetActive(true);
    engine::UISystem::Layout(540, 960);
    const engine::UIRect* card =
        menu->modButtons[0]->gameObject()->parent()->GetComponent<engine::UIRect>();
    const engine::UIRect* back = nullptr;
    for (int c = 0; c < card->gameObject()->childCount(); ++c)
        if (card->gameObject()->GetChild(c)->name() == "Back")
            back = card->gameObject()->GetChild(c)->GetComponent<engine::UIRect>();
    ASSERT_NE(back, nullptr);
    float previousBottom = card->screenMin.y;
    for (const GameMode& mode : GameModes()) {
        SCOPED_TRACE(mode.title);
        const int m = static_cast<int>(mode.type);
        // A locked mode's label says so; the title it shows once open is the table's.
        EXPECT_EQ(menu->modeTitles[static_cast<std::size_t>(m)], mode.title);
        EXPECT_EQ(menu->modButtons[static_cast<std::size_t>(m)]
                      ->gameObject()
                      ->GetChild(0)
                      ->GetComponent<engine::UIText>()
                      ->text,
                  mode.description);
        const engine::UIRect* button = menu->modButtons[static_cast<std::size_t>(m)]
                                           ->gameObject()
                                           ->GetComponent<engine::UIRect>();
        EXPECT_GE(button->screenMin.y, previousBottom);
        previousBottom = button->screenMin.y + button->screenSize.y;
    }
    EXPECT_EQ(Label(0), "STANDARD\n");
    EXPECT_LT(previousBottom, back->screenMin.y);
    EXPECT_LE(back->screenMin.y + back->screenSize.y, card->screenMin.y + card->screenSize.y);
}

// Each menu start reads the saved bests into the mode buttons: a locked mode shows its padlock,
// a quiet fill and, under LOCKED, the score that opens it (the store's own thresholds) with the
// best of the mode before it; an open mode its best once it has one. The bests only grow from
// one start to the next, so every start must show the newer figures.
TEST_F(MenuTest, ModeButtonsShowWhatOpensEachModeAndTheBests) {
    const std::array<int, 4> steps = DataManager::Instance()->modsScoresSteps;
    ASSERT_EQ(steps, (std::array<int, 4>{0, 1000, 1250, 1500}));
    const char* const names[4] = {"STANDARD", "SURVIVAL", "TIME TRIAL", "BRICK PICK"};
    const std::string dot = " \xC2\xB7 best ";
    // What opens mode m, and the progress toward it.
    const auto needs = [&](int m) {
        return std::to_string(steps[static_cast<std::size_t>(m)]) + " in " + names[m - 1];
    };
    struct Case {
        std::array<float, 4> bests;
        // Per mode: "" for an open mode without a best, "BEST n" for an open one, else the note.
        std::array<std::string, 4> shown;
        // The save file merges with what was saved before unless the folder is emptied first.
        bool fresh = false;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {"", needs(1) + dot + "0", needs(2), needs(3)}},
        {{999.9f, 0, 0, 0}, {"BEST 999", needs(1) + dot + "999", needs(2), needs(3)}},
        {{1000, 0, 0, 0}, {"BEST 1000", "", needs(2) + dot + "0", needs(3)}},
        {{1792, 524, 0, 0}, {"BEST 1792", "BEST 524", needs(2) + dot + "524", needs(3)}},
        {{1792, 1250, 1499, 0}, {"BEST 1792", "BEST 1250", "BEST 1499", needs(3) + dot + "1499"}},
        {{12345, 1250, 1500, 888}, {"BEST 12345", "BEST 1250", "BEST 1500", "BEST 888"}},
        // From an empty folder: a best in a mode that is still locked counts toward the next
        // one all the same.
        {{1792, 1249, 1600, 0},
         {"BEST 1792", "BEST 1249", needs(2) + dot + "1249", "BEST 0"},
         true},
    };
    // "BEST 0": the mode is open (its threshold reached) but never played.
    const auto isOpen = [](const std::string& shown) {
        return shown.empty() || shown.rfind("BEST ", 0) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bests));
        if (c.fresh) {
            DataManager::Instance()->Initialize();
            std::filesystem::remove(DataManager::Instance()->fileKeyPath);
            DataManager::ResetForTests();
        }
        SaveBests(c.bests);
        StartMenu();
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(names[m]);
            const auto i = static_cast<std::size_t>(m);
            const std::string& want = c.shown[i];
            const bool open = isOpen(want);
            ASSERT_EQ(DataManager::Instance()->unlockedMods[i], open);
            EXPECT_EQ(menu->lockMarks[i]->activeSelf(), !open);
            EXPECT_EQ(menu->unlockNotes[i]->gameObject()->activeSelf(), !open);
            const auto* fill = menu->modButtons[i]->gameObject()->GetComponent<engine::UIImage>();
            EXPECT_EQ(fill->color == menu->lockedFill, !open);
            if (open) {
                EXPECT_EQ(Label(m), std::string(names[m]) + "\n");
                const bool hasBest = want.size() > 0 && want != "BEST 0";
                EXPECT_EQ(menu->bestTexts[i]->gameObject()->activeSelf(), hasBest);
                if (hasBest) {
                    EXPECT_EQ(menu->bestTexts[i]->text, want);
                }
            } else {
                EXPECT_EQ(Label(m), "LOCKED\n");
                EXPECT_EQ(menu->unlockNotes[i]->text, want);
                EXPECT_FALSE(menu->bestTexts[i]->gameObject()->activeSelf());
            }
        }
        EndWorld();
        DataManager::ResetForTests();
    }
}

// SelectMod on locked modes explains instead of playing, naming the score that opens the mode
// (the thresholds the store applies: 1000, 1250, 1500) and the mode it is scored in, or how the
// first mode opens while the one before is locked too; STANDARD plays whatever its flag says.
TEST_F(MenuTest, SelectModExplainsLockedModesAndAlwaysPlaysStandard) {
    StartMenu();
    DataManager* data = DataManager::Instance();
    ASSERT_EQ(data->modsScoresSteps, (std::array<int, 4>{0, 1000, 1250, 1500}));
    struct Case {
        std::array<bool, 4> unlocked;
        int mode;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{true, false, false, false}, 1, {"1000", "STANDARD", "SURVIVAL"}},
        {{true, false, false, false}, 2, {"1000", "STANDARD"}},
        {{true, false, false, false}, 3, {"1000", "STANDARD"}},
        {{true, true, false, false}, 2, {"1250", "SURVIVAL", "TIME TRIAL"}},
        {{true, true, true, false}, 3, {"1500", "TIME TRIAL", "BRICK PICK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " after " << testing::PrintToString(c.unlocked));
        data->unlockedMods = c.unlocked;
        menu->SelectMod(c.mode);
        EXPECT_TRUE(Shown(menu->unlockInfo));
        const std::string& text = menu->unlockInfoText->text;
        for (const std::string& word : c.named)
            EXPECT_NE(text.find(word), std::string::npos) << text;
        // No other threshold is named.
        for (const char* other : {"1000", "1250", "1500"}) {
            if (other != c.named[0]) {
                EXPECT_EQ(text.find(other), std::string::npos) << text;
            }
        }
        EXPECT_EQ(data->CurrentSpawnControllerType(), SpawnControllerType::STANDARD);
        EXPECT_FALSE(engine::World::Get().hasPendingLoad());
        EXPECT_FALSE(MainMenuHandler::fromGame);
    }

    data->unlockedMods = {false, false, false, false};
    menu->SelectMod(0);
    EXPECT_TRUE(engine::World::Get().hasPendingLoad());
    EXPECT_TRUE(MainMenuHandler::fromGame);
    EXPECT_EQ(data->CurrentSpawnControllerType(), SpawnControllerType::STANDARD);
}

// Choosing a mode that plays fades the menu music out across the load of the game (real time,
// about 0.67 s) and leaves its volume as it was; a locked mode leaves it playing.
TEST_F(MenuTest, TheMenuMusicFadesOutWhenAGameStarts) {
    struct Case {
        std::array<bool, 4> unlocked;
        int mode;
        bool plays;
    };
    for (const Case& c :
         {Case{{true, false, false, false}, 1, false}, Case{{true, false, false, false}, 0, true},
          Case{{true, true, false, false}, 1, true}, Case{{true, true, true, true}, 3, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EndWorld();
        StartMenu();
        const engine::AudioSource* music = AudioManager::Instance()->audioSources[5];
        ASSERT_TRUE(music->isPlaying());
        ASSERT_FLOAT_EQ(music->volume(), 0.5f);
        DataManager::Instance()->unlockedMods = c.unlocked;
        menu->SelectMod(c.mode);
        float quietest = music->volume();
        int frames = 0;
        for (; frames < 120 && music->isPlaying(); ++frames) {
            engine::Time::realtimeSinceStartup += 1.0 / 60.0;
            Step(1);
            if (music->isPlaying()) quietest = std::min(quietest, music->volume());
        }
        EXPECT_EQ(engine::World::Get().activeScene(), c.plays ? 1 : 0);
        EXPECT_EQ(music->isPlaying(), !c.plays);
        if (c.plays) {
            EXPECT_LT(quietest, 0.05f) << "stopped without fading";
            EXPECT_GE(frames, 30) << "stopped without fading";
            EXPECT_FLOAT_EQ(music->volume(), 0.5f);
        } else {
            EXPECT_FLOAT_EQ(quietest, 0.5f);
        }
    }
}

// Back on the mode panel returns to the main panel; with the dialog open it closes only the
// dialog; a tap anywhere closes the dialog too, but not the tap whose release opened it.
TEST_F(MenuTest, BackKeyAndTapsCloseTheDialogThenThePanel) {
    StartMenu();
    menu->PlayGame();
    ASSERT_TRUE(menu->gameModContainer->activeSelf());
    ASSERT_FALSE(menu->mainMenuContainer->activeSelf());

    menu->SelectMod(1);
    PressBack();
    EXPECT_EQ(menu->unlockInfo->anim->current(), "exit");
    EXPECT_TRUE(menu->gameModContainer->activeSelf());
    Step(30);
    EXPECT_FALSE(Shown(menu->unlockInfo));

    PressBack();
    EXPECT_FALSE(menu->gameModContainer->activeSelf());
    EXPECT_TRUE(menu->mainMenuContainer->activeSelf());
    EXPECT_FALSE(Shown(exit->pauseDialogRate));

    // A quick tap: down and up in one frame, the release opening the dialog.
    menu->PlayGame();
    engine::Input::BeginEvents();
    engine::Input::PointerPressed({10, 10}, 0.0);
    engine::Input::PointerReleased({10, 10}, 0.0);
    menu->SelectMod(2);
    Step(1);
    EXPECT_EQ(menu->unlockInfo->anim->current(), "enter");
    engine::Input::BeginEvents();
    engine::Input::PointerPressed({10, 10}, 0.1);
    Step(1);
    EXPECT_EQ(menu->unlockInfo->anim->current(), "exit");
}

// What comes over the main panel keeps the dock whole or out of sight, on every window shape:
// the LEAVING? dialog stands clear of the dock and the title, the leaderboard and achievement
// cards draw nothing of the dock outside themselves, and the service toast (a share's result)
// is an opaque plate clear of every button on show.
TEST_F(MenuTest, CardsDialogsAndToastsKeepClearOfTheDock) {
    StartMenu();
    const auto rectOf = [](const GameObject* o) { return o->GetComponent<engine::UIRect>(); };
    const auto meets = [](const engine::UIRect* a, const engine::UIRect* b) {
        return a->screenMin.x < b->screenMin.x + b->screenSize.x &&
               b->screenMin.x < a->screenMin.x + a->screenSize.x &&
               a->screenMin.y < b->screenMin.y + b->screenSize.y &&
               b->screenMin.y < a->screenMin.y + a->screenSize.y;
    };
    const auto inside = [](glm::vec2 min, glm::vec2 size, const engine::UIRect* r) {
        return min.x >= r->screenMin.x - 0.5f && min.y >= r->screenMin.y - 0.5f &&
               min.x + size.x <= r->screenMin.x + r->screenSize.x + 0.5f &&
               min.y + size.y <= r->screenMin.y + r->screenSize.y + 0.5f;
    };
    const GameObject* dock = menu->bgMenu->gameObject();
    const auto inDock = [dock](const GameObject* o) {
        for (; o; o = o->parent())
            if (o == dock) return true;
        return false;
    };
    const glm::ivec2 windows[] = {{540, 960}, {320, 480}, {1366, 768}, {1920, 1080}, {720, 1560}};
    const auto layOut = [](glm::ivec2 w) {
        engine::UISystem::Layout(w.x, w.y);
        testing_support::StepFrames(1, 1.0f / 60.0f);
        engine::UISystem::Layout(w.x, w.y);
    };

    PressBack();
    ASSERT_TRUE(Shown(exit->pauseDialogRate));
    Step(30);
    GameObject* title = nullptr;
    for (GameObject* o : menu->gameObject()->children())
        if (o->name() == "Subtitle") title = o;
    ASSERT_NE(title, nullptr);
    for (const glm::ivec2 w : windows) {
        SCOPED_TRACE(std::to_string(w.x) + " x " + std::to_string(w.y));
        layOut(w);
        const engine::UIRect* card = rectOf(exit->pauseDialogRate->gameObject());
        EXPECT_FALSE(meets(card, rectOf(dock)));
        EXPECT_FALSE(meets(card, rectOf(title)));
    }
    exit->ShowAndExitDismiss();
    Step(30);

    std::vector<LeaderboardTable> tables(4);
    tables[0].top = {{900, "2026-12-20T10:00:00Z", false}};
    std::vector<AchievementRow> rows;
    for (const std::string& id : AchievementIds()) rows.push_back({id, ""});
    GameServiceScreens screens;
    const float dockAlpha = rectOf(dock)->alpha;
    const std::function<void()> open[] = {[&] { screens.ShowLeaderboards(tables); },
                                          [&] { screens.ShowAchievements(rows); }};
    for (const auto& show : open) {
        show();
        Step(20);
        ServiceScreen* screen = ServiceScreen::Open();
        ASSERT_NE(screen, nullptr);
        const engine::UIRect* card = rectOf(screen->closeButton->gameObject()->parent());
        for (const glm::ivec2 w : windows) {
            SCOPED_TRACE(std::to_string(w.x) + " x " + std::to_string(w.y));
            layOut(w);
            int outside = 0;
            for (const engine::UIDrawItem& item : engine::UISystem::drawList()) {
                const engine::Component* c =
                    item.text ? static_cast<const engine::Component*>(item.text) : item.image;
                if (c && inDock(c->gameObject()) && !inside(item.min, item.size, card)) ++outside;
            }
            EXPECT_EQ(outside, 0);
        }
        screen->Close();
        Step(2);
        // Back with the dock as it was.
        layOut({540, 960});
        EXPECT_EQ(rectOf(dock)->alpha, dockAlpha);
    }

    // The settings card, and HOW TO PLAY opened from it, leave no part of the dock showing.
    auto* settings = menu->gameObject()->GetComponent<SettingsCard>();
    auto* howToPlay = menu->gameObject()->GetComponent<HowToPlayCard>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(howToPlay, nullptr);
    settings->Open();
    Step(20);
    for (const bool controls : {false, true}) {
        if (controls) {
            howToPlay->Open(false);
            Step(20);
            ASSERT_TRUE(howToPlay->IsOpen());
        }
        for (const glm::ivec2 w : windows) {
            SCOPED_TRACE(std::to_string(w.x) + " x " + std::to_string(w.y) +
                         (controls ? " controls" : " settings"));
            layOut(w);
            int drawn = 0;
            for (const engine::UIDrawItem& item : engine::UISystem::drawList()) {
                const engine::Component* c =
                    item.text ? static_cast<const engine::Component*>(item.text) : item.image;
                if (c && inDock(c->gameObject())) ++drawn;
            }
            EXPECT_EQ(drawn, 0);
        }
    }
    howToPlay->Close();
    settings->Close();
    Step(2);
    layOut({540, 960});
    EXPECT_EQ(rectOf(dock)->alpha, dockAlpha);

    ShowServiceToast("IMAGE SAVED", "/home/someone/Pictures/a-long-folder-name/picture.png");
    GameObject* toast = nullptr;
    for (const auto& o : engine::World::Get().objects())
        if (!o->destroyed() && o->name() == "ServiceToast") toast = o.get();
    ASSERT_NE(toast, nullptr);
    // Waits for the toast to be fully in (a fifth of a second; at most two).
    for (int i = 0; i < 120 && rectOf(toast)->alpha < 0.999f; ++i) Step(1);
    EXPECT_EQ(toast->GetComponent<engine::UIImage>()->color.a, 1.0f);
    for (const glm::ivec2 w : windows) {
        SCOPED_TRACE(std::to_string(w.x) + " x " + std::to_string(w.y));
        layOut(w);
        for (const auto& o : engine::World::Get().objects()) {
            if (o->destroyed() || !o->activeInHierarchy() || !o->GetComponent<engine::UIButton>())
                continue;
            EXPECT_FALSE(meets(rectOf(toast), rectOf(o.get()))) << o->name();
        }
        const float k = engine::UISystem::ScaleFactor(w.x, w.y);
        EXPECT_GE(rectOf(toast)->screenMin.y, 12.0f * k - 0.5f);
    }
}

// HOW TO PLAY beside BACK on the mode panel: the card over the panel, with the controls of the
// device in use and a line that goes back rather than into a game; the back key closes the card
// alone and the panel stays.
TEST_F(MenuTest, HowToPlayOpensFromTheModePanelAndGoesBackToIt) {
    StartMenu();
    menu->PlayGame();
    ASSERT_TRUE(menu->gameModContainer->activeSelf());
    auto* card = engine::World::Get().FindObjectOfType<HowToPlayCard>();
    ASSERT_NE(card, nullptr);
    engine::UIButton* open = nullptr;
    std::function<void(engine::GameObject*)> find = [&](engine::GameObject* o) {
        if (o->name() == "HowToPlay") open = o->GetComponent<engine::UIButton>();
        for (engine::GameObject* child : o->children()) find(child);
    };
    find(menu->gameModContainer);
    ASSERT_NE(open, nullptr);
    PressKey(engine::Key::Tab);
    open->onClick();
    Step(1);
    ASSERT_TRUE(card->IsOpen());
    EXPECT_EQ(card->hint->text, "PRESS SPACE TO GO BACK");
    PressKey(engine::Key::Escape);
    Step(1);
    EXPECT_FALSE(card->IsOpen());
    EXPECT_TRUE(menu->gameModContainer->activeSelf());
    // The key is the panel's again.
    PressKey(engine::Key::Escape);
    EXPECT_FALSE(menu->gameModContainer->activeSelf());
    EXPECT_TRUE(menu->mainMenuContainer->activeSelf());
}

// A dialog already on its way out takes no second dismiss: the fade goes on (it does not snap
// back and start again) and the key goes to the panel under it, by the back key or by a press on
// the focused button.
TEST_F(MenuTest, ADismissDuringTheExitAnimationLeavesTheKeyToThePanelUnder) {
    using engine::Key;
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<MainDialog*()> dialog;
        std::vector<Key> dismiss;
        // The second dismiss: a key, or (when set) what a tap on the fading card's button does.
        Key again;
        std::function<bool()> under;
        std::function<void()> tapAgain = nullptr;
    };
    const auto unlockDialog = [this] {
        menu->PlayGame();
        menu->SelectMod(1);
    };
    const Case cases[] = {
        {"unlock dialog, back twice",
         unlockDialog,
         [this] { return menu->unlockInfo; },
         {Key::Escape},
         Key::Escape,
         [this] {
             return !menu->gameModContainer->activeSelf() && menu->mainMenuContainer->activeSelf();
         }},
        {"unlock dialog, GOT IT then Down",
         unlockDialog,
         [this] { return menu->unlockInfo; },
         {Key::Return},
         Key::Down,
         [this] { return engine::UINavigation::focused() == menu->modButtons[1]; }},
        {"exit dialog, KEEP PLAYING then Return",
         [this] { PressBack(); },
         [this] { return exit->pauseDialogRate; },
         {Key::Return},
         Key::Return,
         [this] { return menu->gameModContainer->activeSelf(); }},
        {"exit dialog, KEEP PLAYING then a tap on it",
         [this] { PressBack(); },
         [this] { return exit->pauseDialogRate; },
         {Key::Return},
         Key::Return,
         [this] { return menu->mainMenuContainer->activeSelf(); },
         [this] { exit->ShowAndExitDismiss(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndWorld();
        DataManager::ResetForTests();
        DataManager::Instance()->Initialize();
        DataManager::SetRateFlag(false);
        engine::UINavigation::Reset();
        StartMenu();
        c.open();
        Step(20);
        MainDialog* dialog = c.dialog();
        ASSERT_TRUE(dialog->open());
        for (Key k : c.dismiss) PressKey(k);
        ASSERT_TRUE(dialog->leaving());
        EXPECT_NE(engine::UINavigation::topScope(),
                  dialog->gameObject()->GetComponent<engine::UIFocusScope>())
            << "a leaving dialog keeps the keys";
        Step(2);
        const float alpha = dialog->gameObject()->GetComponent<engine::UIRect>()->alpha;
        ASSERT_LT(alpha, 1.0f);
        if (c.tapAgain) {
            c.tapAgain();
            Step(1);
        } else {
            PressKey(c.again);
        }
        EXPECT_LT(dialog->gameObject()->GetComponent<engine::UIRect>()->alpha, alpha)
            << "the dialog snapped back";
        EXPECT_TRUE(c.under()) << "the key did not reach the panel under the dialog";
        EXPECT_EQ(platform.quits, 0);
        Step(20);
        EXPECT_FALSE(Shown(dialog));
    }
}

// A fresh install: the first back press on the main panel shows the exit dialog and stores the
// flag at once; after closing it the next back press quits. Rating opens the store page of the
// package and quits 0.1 s later.
TEST_F(MenuTest, ExitFlowOffersTheDialogOnceThenQuits) {
    StartMenu();
    ASSERT_FALSE(DataManager::HasRateFlag());
    exit->ShowAndExitDismiss();
    EXPECT_FALSE(Shown(exit->pauseDialogRate));

    PressBack();
    EXPECT_TRUE(Shown(exit->pauseDialogRate));
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetInt("hasRated", 0), 1) << "saved when first shown";
    EXPECT_EQ(platform.quits, 0);

    exit->ShowAndExitDismiss();
    Step(30);
    EXPECT_FALSE(Shown(exit->pauseDialogRate));
    PressBack();
    EXPECT_EQ(platform.quits, 1);
    EXPECT_FALSE(Shown(exit->pauseDialogRate));

    exit->DismissShowRate();
    Step(30);
    EXPECT_FALSE(Shown(exit->pauseDialogRate));
    EXPECT_TRUE(Shown(exit->rateDialog));
    platform.openSucceeds = false;
    exit->ShowMarket();
    EXPECT_EQ(platform.openedStorePages, std::vector<std::string>{PackageId()});
    EXPECT_EQ(exit->rateDialog->anim->current(), "exit");
    Step(5);
    EXPECT_EQ(platform.quits, 1) << "not before 0.1 s";
    Step(2);
    EXPECT_EQ(platform.quits, 2) << "and then even though the page did not open";
}

// The back key by screen and platform. On the desktop Esc (and a pad's B, which the shell
// sends as Esc) on an open dialog cancels it as its cancel button does, and nothing quits from a
// dialog; on the main panel it follows the exit flow: the dialog the first time, a quit once the
// dialog has been offered. On a touch platform the back key on the exit dialog goes on to the main
// panel's back, which quits. The exit dialog opens with its focus on KEEP PLAYING.
TEST_F(MenuTest, TheBackKeyByScreenAndPlatform) {
    using engine::Key;
    enum class Screen { Main, Modes, Unlock, Leaving, Rate };
    struct Case {
        const char* name;
        bool touch;
        bool rated;
        Screen screen;
        std::vector<Key> keys;
        int quits;
        // What is on screen once the keys have been handled.
        bool leavingOpen, rateOpen, modesShown, unlockOpen;
    };
    const Case cases[] = {
        {"LEAVING? + Esc",
         false,
         false,
         Screen::Leaving,
         {Key::Escape},
         0,
         false,
         false,
         false,
         false},
        {"LEAVING? + Return on its first focus",
         false,
         false,
         Screen::Leaving,
         {Key::Return},
         0,
         false,
         false,
         false,
         false},
        {"rate prompt + Esc",
         false,
         false,
         Screen::Rate,
         {Key::Escape},
         0,
         false,
         false,
         false,
         false},
        {"unlock dialog + Esc",
         false,
         false,
         Screen::Unlock,
         {Key::Escape},
         0,
         false,
         false,
         true,
         false},
        {"menu + Esc, fresh",
         false,
         false,
         Screen::Main,
         {Key::Escape},
         0,
         true,
         false,
         false,
         false},
        {"menu + Esc, dialog offered before",
         false,
         true,
         Screen::Main,
         {Key::Escape},
         1,
         false,
         false,
         false,
         false},
        {"mode panel + Esc, Esc",
         false,
         false,
         Screen::Modes,
         {Key::Escape, Key::Escape},
         0,
         true,
         false,
         false,
         false},
        {"touch: LEAVING? + back",
         true,
         false,
         Screen::Leaving,
         {Key::Escape},
         1,
         true,
         false,
         false,
         false},
        {"touch: unlock dialog + back",
         true,
         false,
         Screen::Unlock,
         {Key::Escape},
         0,
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndWorld();
        DataManager::ResetForTests();
        DataManager::Instance()->Initialize();
        engine::UINavigation::Reset();
        platform.quits = 0;
        platform.backKeyCancelsDialogs = !c.touch;
        // The exit dialog's setup offers it, which sets the flag.
        DataManager::SetRateFlag(c.rated);
        StartMenu();
        switch (c.screen) {
            case Screen::Main:
                break;
            case Screen::Modes:
                menu->PlayGame();
                break;
            case Screen::Unlock:
                menu->PlayGame();
                menu->SelectMod(1);
                break;
            case Screen::Leaving:
                PressKey(Key::Escape);
                break;
            case Screen::Rate:
                PressKey(Key::Escape);
                exit->DismissShowRate();
                break;
        }
        Step(20);
        for (Key k : c.keys) PressKey(k);
        EXPECT_EQ(platform.quits, c.quits);
        EXPECT_EQ(exit->pauseDialogRate->open(), c.leavingOpen);
        EXPECT_EQ(exit->rateDialog->open(), c.rateOpen);
        EXPECT_EQ(menu->gameModContainer->activeSelf(), c.modesShown);
        EXPECT_EQ(menu->mainMenuContainer->activeSelf(), !c.modesShown);
        EXPECT_EQ(menu->unlockInfo->open(), c.unlockOpen);
        EXPECT_TRUE(platform.openedStorePages.empty());
        if (c.leavingOpen) {
            // The main button is the one the keys start on.
            Step(20);
            engine::UISystem::Layout(540, 960);
            engine::UISystem::HandleInput();
            const engine::UIButton* focus = engine::UINavigation::focused();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->gameObject()->name(), "Stay");
            EXPECT_TRUE(engine::UINavigation::ShowsRingOn(focus)) << "opened by a key, ringed";
        }
    }
}

// The top line leaves when it reaches the limit exactly and the tower is refilled below in the
// same call; a one-line tower leaves empty.
TEST_F(MenuTest, DemoTopLineLeavesAtTheLimitAndRefillsBelow) {
    StartMenu();
    menu->rotationSpeed = 0.0f;
    menu->startRiseSpeed = 0.0f;
    menu->gameWorldContainer->SetLocalRotation(glm::quat(1, 0, 0, 0));
    const int n = menu->startStepsCount;
    const int piecesInUse = menu->PoolGamePiece.inUse();
    GameObject* top = menu->spawnedClones.back();
    const float lowest = menu->spawnedClones.front()->position().y;

    top->SetPosition({0.0f, std::nextafter(MainMenuHandler::kTopLimit, 0.0f), 0.0f});
    menu->CheckAddLines();
    EXPECT_EQ(menu->spawnedClones.back(), top);
    top->SetPosition({0.0f, MainMenuHandler::kTopLimit, 0.0f});
    menu->CheckAddLines();
    ASSERT_EQ(static_cast<int>(menu->spawnedClones.size()), n);
    EXPECT_NE(menu->spawnedClones.back(), top);
    EXPECT_FLOAT_EQ(menu->spawnedClones.front()->position().y, lowest - menu->pieceHeight);
    EXPECT_EQ(menu->PoolGamePiece.inUse(), piecesInUse);
    EXPECT_EQ(static_cast<int>(menu->spawnedPiecesClones.size()), piecesInUse);

    // One line only: it leaves, and nothing follows it.
    while (menu->spawnedClones.size() > 1) {
        GameObject* line = menu->spawnedClones.back();
        menu->ClearGameLine(line->GetComponent<GameLine>());
        menu->spawnedClones.pop_back();
        menu->Pool.Return(line);
    }
    menu->startStepsCount = 1;
    menu->spawnedClones.back()->SetPosition({0.0f, MainMenuHandler::kTopLimit, 0.0f});
    menu->CheckAddLines();
    EXPECT_TRUE(menu->spawnedClones.empty());
    EXPECT_TRUE(menu->spawnedPiecesClones.empty());
    EXPECT_EQ(menu->PoolGamePiece.inUse(), 0);
    EXPECT_EQ(menu->Pool.inUse(), 0);
    Step(2);
    EXPECT_TRUE(menu->spawnedClones.empty());
}

// Minutes of the demo, after a BRICK PICK game and after another mode: the pools never grow, the
// tower keeps its lines a pitch apart with exactly one gap each, and the pieces take palette
// colours of their own or the line's gradient colour.
TEST_F(MenuTest, DemoPoolsNeverGrowOverMinutes) {
    for (SpawnControllerType mode :
         {SpawnControllerType::BRICK_PICK, SpawnControllerType::SURVIVAL}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EndWorld();
        DataManager::Instance()->SetCurrentSpawnControllerType(mode);
        StartMenu();
        const int lines = menu->Pool.created();
        const int pieces = menu->PoolGamePiece.created();
        float topHeight = menu->spawnedClones.back()->position().y;
        int departures = 0;
        for (int second = 0; second < 240; ++second) {
            Step(60);
            ASSERT_EQ(static_cast<int>(menu->spawnedClones.size()), menu->startStepsCount);
            ASSERT_EQ(menu->Pool.created(), lines);
            ASSERT_EQ(menu->PoolGamePiece.created(), pieces);
            const float height = menu->spawnedClones.back()->position().y;
            ASSERT_LT(height, MainMenuHandler::kTopLimit);
            if (height < topHeight) ++departures;
            topHeight = height;
        }
        // One line leaves about every 1 / 0.07 s.
        EXPECT_GE(departures, 15);
        EXPECT_EQ(static_cast<int>(menu->spawnedPiecesClones.size()), 3 * menu->startStepsCount);
        for (std::size_t i = 0; i < menu->spawnedClones.size(); ++i) {
            GameLine* line = menu->spawnedClones[i]->GetComponent<GameLine>();
            EXPECT_EQ(line->PieceCount(), 3);
            if (i > 0) {
                EXPECT_NEAR(
                    menu->spawnedClones[i]->position().y - menu->spawnedClones[i - 1]->position().y,
                    menu->pieceHeight, 1e-3f);
            }
            std::vector<engine::Color> colours;
            for (GameObject* piece : line->linePieces)
                if (piece) colours.push_back(piece->GetComponent<ColoredMesh>()->CubeColor());
            if (mode != SpawnControllerType::BRICK_PICK) {
                EXPECT_EQ(colours[0], colours[1]);
                EXPECT_EQ(colours[1], colours[2]);
            }
        }
    }
}

// The first colours of a drift are the second triple drawn, exactly; call 1499 reaches the third;
// call 1500 repeats it and heads for the fourth.
TEST(ThemeColorHandler, DriftBoundaries) {
    engine::Random::InitState(5);
    std::vector<int> triples;
    for (int i = 0; i < 4; ++i) triples.push_back(engine::Random::Range(0, 20));
    const auto triple = [&](int k) {
        std::array<engine::Color, 3> c;
        for (int i = 0; i < 3; ++i)
            c[static_cast<std::size_t>(i)] =
                ColorUtils::colorThemePatterns[static_cast<std::size_t>(3 * k + i)].ToColor();
        c[2].a = 0.6705f;
        return c;
    };
    const auto expectNear = [](const std::array<engine::Color, 3>& a,
                               const std::array<engine::Color, 3>& b) {
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(a[i].r, b[i].r, 1e-5f);
            EXPECT_NEAR(a[i].g, b[i].g, 1e-5f);
            EXPECT_NEAR(a[i].b, b[i].b, 1e-5f);
            EXPECT_NEAR(a[i].a, b[i].a, 1e-5f);
        }
    };
    engine::Random::InitState(5);
    ThemeColorHandler handler;
    const auto firstCall = handler.GetNextColor();
    EXPECT_EQ(firstCall, triple(triples[1]));
    std::array<engine::Color, 3> last{};
    for (int call = 1; call <= 1499; ++call) last = handler.GetNextColor();
    expectNear(last, triple(triples[2]));
    const auto repeat = handler.GetNextColor();
    expectNear(repeat, last);
    const auto next = handler.GetNextColor();
    const auto target = triple(triples[3]);
    const float t = 1.0f / 1499.0f;
    EXPECT_NEAR(next[0].r, repeat[0].r + (target[0].r - repeat[0].r) * t, 1e-5f);
}

#if !defined(_WIN32)
// Runs the binary headless for `seconds` on the input script `lines`, with the data folder
// `dir`; gives its summary ("" when it did not exit with 0). Through a POSIX shell's command
// line: Windows builds leave these to Linux.
std::string RunMenuScript(const std::string& dir, const std::string& lines, int seconds) {
    std::ofstream(dir + "/script.txt") << lines;
    const std::string summary = dir + "/summary.json";
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + QUADRELLE_BINARY +
                                "' --headless --null-renderer --seconds " +
                                std::to_string(seconds) + " --data-dir '" + dir + "' --script '" +
                                dir + "/script.txt' --summary '" + summary + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return testing_support::ReadText(summary);
}

// The binary, from its menu into a SURVIVAL game by taps at window pixels on a save that opens
// SURVIVAL; the summary tells the scene shown last and the mode chosen.
TEST(MenuBinary, TapsFromTheMenuIntoASurvivalGame) {
    const std::string dir = testing_support::MakeTempDir("menu");
    engine::DataPath::SetPersistentDataPath(dir);
    engine::Preferences::Unload();
    DataManager::ResetForTests();
    SaveStandardBest(1200.0f);
    // PLAY, then SURVIVAL, at 540 x 960.
    const std::string summary = RunMenuScript(dir, "0.5 tap 270 731\n1.0 tap 270 580\n", 3);
    ASSERT_FALSE(summary.empty()) << "the run failed";
    EXPECT_EQ(testing_support::JsonField(summary, "mode"), "\"survival\"") << summary;
    EXPECT_EQ(testing_support::JsonField(summary, "scene"), "1") << summary;
    DataManager::ResetForTests();
    engine::Preferences::Unload();
    std::filesystem::remove_all(dir);
}

// The game's own desktop platform: on a fresh install Esc opens LEAVING?, Esc again closes it
// (the run goes on), and a third Esc on the main panel quits, as the exit flow does once the
// dialog has been offered.
TEST(MenuBinary, EscClosesTheExitDialogAndThenQuitsFromTheMenu) {
    const std::string dir = testing_support::MakeTempDir("menu-esc");
    const std::string summary =
        RunMenuScript(dir, "0.5 key Escape\n1.5 key Escape\n2.5 key Escape\n", 4);
    ASSERT_FALSE(summary.empty()) << "the run failed";
    const std::string frames = testing_support::JsonField(summary, "frames");
    ASSERT_FALSE(frames.empty()) << summary;
    EXPECT_GT(std::stoi(frames), 2 * 60) << "quit before the third Esc";
    EXPECT_LT(std::stoi(frames), 3 * 60) << "the third Esc did not quit";
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace

namespace {

// The camera keeps the demo tower in view on portrait, tall and landscape windows, with the top,
// where lines leave, and the foot, where new ones come in, just out of view.
TEST_F(MenuTest, DemoTowerStaysInViewOnEveryWindowShape) {
    StartMenu();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float halfLayer = 0.46f;
    const float lowestAtRefill = MainMenuHandler::kTopLimit -
                                 menu->pieceHeight * static_cast<float>(menu->startStepsCount - 1);
    const float entering = lowestAtRefill - menu->pieceHeight;
    for (const glm::vec2 window :
         {glm::vec2(540, 960), glm::vec2(720, 1560), glm::vec2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        const glm::mat4 viewProjection =
            camera->ProjectionMatrix(window.x / window.y) * camera->ViewMatrix();
        const auto ndc = [&](glm::vec3 p) {
            const glm::vec4 c = viewProjection * glm::vec4(p, 1.0f);
            return glm::vec2(c) / c.w;
        };
        // The tower's front face over the height of the screen, on either side of the axis.
        for (float y = 0.0f; y <= 10.0f; y += 1.0f) {
            for (float x : {-1.0f, 1.0f}) {
                const glm::vec2 p = ndc({x, y, -1.0f});
                EXPECT_LT(std::abs(p.x), 1.0f) << y;
                EXPECT_LT(std::abs(p.y), 1.0f) << y;
            }
        }
        EXPECT_GT(ndc({0.0f, MainMenuHandler::kTopLimit - halfLayer, -1.0f}).y, 1.0f);
        EXPECT_LT(ndc({0.0f, entering + halfLayer, -1.0f}).y, -1.0f);
    }
}

}  // namespace

namespace {

// The one sound button sets both switches from the sound flag; the icon follows it.
TEST_F(MenuTest, SoundButtonSetsBothSwitchesFromTheSoundFlag) {
    StartMenu();
    struct Case {
        bool sound, music, after;
    };
    for (const Case& c :
         {Case{true, false, false}, Case{false, true, true}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
        AudioManager::SetSound(c.sound);
        AudioManager::SetMusic(c.music);
        menu->ToogleSound();
        EXPECT_EQ(AudioManager::HasSound(), c.after);
        EXPECT_EQ(AudioManager::HasMusic(), c.after);
        EXPECT_EQ(menu->toggleSoundImage->image, menu->soundImages[c.after ? 0 : 1]);
    }
}

// A picture of the menu hides the buttons and shows the share line for the captured frame only.
TEST_F(MenuTest, ScreenshotEventsSwapTheMenuItemsForTheShareLine) {
    StartMenu();
    ASSERT_NE(menu->shareUtils, nullptr);
    ASSERT_FALSE(menu->gameOverItems.empty());
    ASSERT_FALSE(menu->gameShareOverItems.empty());
    for (auto& handler : menu->shareUtils->screenShotStartEvent) handler();
    EXPECT_FALSE(menu->gameOverItems[0]->activeSelf());
    EXPECT_TRUE(menu->gameShareOverItems[0]->activeSelf());
    for (auto& handler : menu->shareUtils->screenShotEndEvent) handler();
    EXPECT_TRUE(menu->gameOverItems[0]->activeSelf());
    EXPECT_FALSE(menu->gameShareOverItems[0]->activeSelf());
}

}  // namespace

namespace {

// Signing in is tried on the first menu start of the process only: coming back from a game
// neither signs in again nor leaves the game music playing.
TEST_F(MenuTest, ComingBackFromAGameDoesNotSignInAgain) {
    FakeGameService service;
    GameService::Install(&service);
    StartMenu();
    EXPECT_EQ(service.Ids("signin").size(), 1u);

    engine::World& world = engine::World::Get();
    world.RegisterScene(1, [] { AudioManager::Instance()->PlayGameMusic(); });
    menu->SelectMod(0);
    Step(2);
    ASSERT_EQ(world.activeScene(), 1);
    const engine::AudioSource* gameMusic = AudioManager::Instance()->audioSources[0];
    ASSERT_TRUE(gameMusic->isPlaying());

    world.LoadScene(0);
    Step(2);
    ASSERT_EQ(world.activeScene(), 0);
    EXPECT_EQ(service.Ids("signin").size(), 1u);
    EXPECT_FALSE(gameMusic->isPlaying());
    EXPECT_TRUE(AudioManager::Instance()->audioSources[5]->isPlaying()) << "the menu music";
    world.Shutdown();
    GameService::Install(nullptr);
}

}  // namespace
