// The HUD and its screens on the real game scene: read-outs, toasts, the countdown text, the
// sound toggle, the tutorial card and the game-over bookkeeping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "audio/AudioManager.h"
#include "audio/MenuButtonListener.h"
#include "colour/ColorUtils.h"
#include "colour/Contrast.h"
#include "colour/ThemeColorHandler.h"
#include "data/DataManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Font.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "hud/HowToPlayCard.h"
#include "hud/LimitWarning.h"
#include "tests/board_test_support.h"

namespace {

class HudTest : public board_test::GameWithHudTest {
protected:
    bool Shown(engine::UIText* text) const { return text->gameObject()->activeSelf(); }
    // One step as the shell runs it: the frame's presses, the UI's turn, then the world's.
    void Frame(const std::function<void()>& input = nullptr) {
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
        if (input) input();
        engine::UISystem::HandleInput();
        Step(1);
        engine::Input::BeginEvents();
    }
    static std::function<void()> Press(engine::Key key,
                                       engine::InputDevice device = engine::InputDevice::Keyboard) {
        return [key, device] { engine::PressKey(key, false, device); };
    }
};

TEST_F(HudTest, LevelToastOnlyWhenTheLevelRises) {
    StartGame();
    EXPECT_FALSE(Shown(hud->newLevelText));  // 0 -> 1 at the start shows none
    struct LevelCase {
        int level;
        bool toast;
    } steps[] = {{2, true}, {2, false}, {4, true}, {1, false}};
    for (const auto& s : steps) {
        hud->newLevelText->gameObject()->SetActive(false);
        hud->SetLevel(s.level);
        EXPECT_EQ(Shown(hud->newLevelText), s.toast) << s.level;
        EXPECT_EQ(hud->levelText->text, std::to_string(s.level));
    }
    EXPECT_EQ(hud->newLevelText->text, "LEVEL 4");
    // The toast switches itself off once its animation has played.
    hud->SetLevel(5);
    Step(180);
    EXPECT_FALSE(Shown(hud->newLevelText));
}

TEST_F(HudTest, TimerAndCounterTexts) {
    StartGame();
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {75, "01:15"}, {600, "10:00"}, {3725, "02:05"}};
    for (const auto& [seconds, text] : cases) {
        hud->UpdateTimer(seconds);
        EXPECT_EQ(hud->timerText->text, text);
    }
    hud->UpdateTimer(-1);
    EXPECT_EQ(hud->timerText->text, "02:05");
    hud->UpdateTimerAddAnimation(5);
    EXPECT_EQ(hud->textTimeAddText->text, "+5");
    hud->UpdateBrickPickCount(1, 0);
    EXPECT_EQ(hud->brickPickCounts[1]->text, "0x");
}

TEST_F(HudTest, SoundToggleMakesMusicFollowSound) {
    StartGame();
    struct Case {
        int sound, music;
        bool expected;
    } cases[] = {{1, 0, false}, {0, 1, true}};
    for (const auto& c : cases) {
        engine::Preferences::SetInt("sound", c.sound);
        engine::Preferences::SetInt("music", c.music);
        hud->ToogleSound();
        EXPECT_EQ(AudioManager::HasSound(), c.expected);
        EXPECT_EQ(AudioManager::HasMusic(), c.expected);
        // The cached switches that gate playback follow what was stored.
        EXPECT_EQ(AudioManager::hasSound, c.expected);
        EXPECT_EQ(AudioManager::hasMusic, c.expected);
        EXPECT_EQ(hud->toggleSoundImage->image, hud->soundImages[c.expected ? 0 : 1]);
    }
}

// The first game's card: counted as seen when the player closes it, not when it shows.
TEST_F(HudTest, TutorialIsSeenOnlyOnceClosed) {
    closeTutorial = false;
    StartGame();
    ASSERT_TRUE(hud->TutorialShown());
    Step(30);
    EXPECT_EQ(DataManager::HasSeenTutorialFlag(), 0);
    // The run ends with the card up: the next game shows it again.
    Reset();
    StartGame();
    ASSERT_TRUE(hud->TutorialShown());
    // A game that ends under the card takes it away without counting it.
    board->gameOver = true;
    board->ShowGameOverUi();
    EXPECT_FALSE(hud->TutorialShown());
    EXPECT_EQ(DataManager::HasSeenTutorialFlag(), 0);
    Reset();
    StartGame();
    ASSERT_TRUE(hud->TutorialShown());
    hud->hideTutorialImage();
    hud->hideTutorialImage();
    EXPECT_FALSE(hud->TutorialShown());
    EXPECT_EQ(DataManager::HasSeenTutorialFlag(), 1);
    Reset();
    StartGame();
    EXPECT_FALSE(hud->TutorialShown());
}

// What the card says follows the device of the newest press, also while it is up.
TEST_F(HudTest, TutorialTellsTheControlsOfTheDeviceInUse) {
    closeTutorial = false;
    using engine::InputDevice;
    struct Case {
        InputDevice device;
        const char* first;
        const char* drop;
        const char* hint;
    } cases[] = {
        {InputDevice::Keyboard, "\xE2\x86\x90 \xE2\x86\x92  turn", "\xE2\x86\x93 or Space  drop",
         "PRESS SPACE TO PLAY"},
        {InputDevice::Gamepad, "Stick \xE2\x86\x90 \xE2\x86\x92  turn",
         "Stick \xE2\x86\x93 or A  drop", "PRESS A TO PLAY"},
        {InputDevice::Pointer, "Swipe left or right to turn", "Swipe down to drop", "TAP TO PLAY"},
        {InputDevice::Keyboard, "\xE2\x86\x90 \xE2\x86\x92  turn", "\xE2\x86\x93 or Space  drop",
         "PRESS SPACE TO PLAY"},
    };
    StartGame();
    ASSERT_TRUE(hud->TutorialShown());
    HowToPlayCard* card = hud->howToPlay;
    for (const Case& c : cases) {
        engine::Input::NoteDevice(c.device);
        Step(1);
        EXPECT_EQ(card->lines[0]->text, c.first) << c.hint;
        EXPECT_EQ(card->lines[2]->text, c.drop) << c.hint;
        EXPECT_EQ(card->hint->text, c.hint);
    }
    // The arrows are in both shipped fonts' atlases, not drawn as the missing-glyph mark.
    for (bool bold : {false, true}) {
        const engine::Font& font = engine::Font::Get(bold);
        for (std::uint32_t arrow : {0x2190u, 0x2191u, 0x2192u, 0x2193u})
            EXPECT_EQ(font.Find(arrow).codepoint, arrow) << std::hex << arrow << " bold " << bold;
    }
}

// No key, pad press or swipe reaches the piece while the card is up, the one that closes it
// included; the board plays as soon as it has gone.
TEST_F(HudTest, TheBoardTakesNoInputUnderTheTutorial) {
    closeTutorial = false;
    StartGame();
    WaitForRest();
    ASSERT_TRUE(hud->TutorialShown());
    const int drops = board->drops;
    const float rotation = board->currentRotation;
    Frame(Press(engine::Key::Down));
    Frame(Press(engine::Key::Left, engine::InputDevice::Gamepad));
    Frame([] { engine::Input::PressSwipe({0.0f, -200.0f}); });
    Frame(Press(engine::Key::P));
    Frame();
    EXPECT_EQ(board->drops, drops);
    EXPECT_EQ(board->currentRotation, rotation);
    EXPECT_FALSE(board->isStopped);
    ASSERT_TRUE(hud->TutorialShown());
    // Space closes the card and drops nothing.
    Frame(Press(engine::Key::Space));
    Frame();
    EXPECT_FALSE(hud->TutorialShown());
    EXPECT_EQ(board->drops, drops);
    EXPECT_FALSE(board->isStopped);
    WaitForRest();
    Frame(Press(engine::Key::Down));
    EXPECT_EQ(board->drops, drops + 1);
}

// A game paused under the first card (the window lost its focus) shows the pause card alone;
// the tutorial card comes back with the game.
TEST_F(HudTest, PausingUnderTheTutorialCoversItUntilResumed) {
    closeTutorial = false;
    StartGame();
    ASSERT_TRUE(hud->TutorialShown());
    engine::World::Get().ApplicationPause(true);
    Frame();
    EXPECT_TRUE(hud->pauseContainer->activeSelf());
    EXPECT_FALSE(hud->TutorialShown());
    board->unpauseApp();
    Frame();
    EXPECT_FALSE(hud->pauseContainer->activeSelf());
    EXPECT_TRUE(hud->TutorialShown());
    EXPECT_EQ(DataManager::HasSeenTutorialFlag(), 0);
}

// HOW TO PLAY on the pause card: the card over the paused game, and the back key (or a tap)
// takes it back to the pause card, the game still paused.
TEST_F(HudTest, HowToPlayFromPauseReturnsToThePauseCard) {
    StartGame();
    board->TryPauseApp();
    Frame();
    ASSERT_TRUE(hud->pauseContainer->activeSelf());
    engine::Input::NoteDevice(engine::InputDevice::Keyboard);
    for (bool byBack : {true, false}) {
        hud->ShowHowToPlayFromPause();
        Frame();
        EXPECT_TRUE(hud->TutorialShown());
        EXPECT_EQ(hud->howToPlay->hint->text, "PRESS SPACE TO GO BACK");
        EXPECT_FALSE(hud->pauseContainer->activeSelf());
        Frame(byBack ? Press(engine::Key::Escape) : Press(engine::Key::Return));
        Frame();
        EXPECT_FALSE(hud->TutorialShown()) << byBack;
        EXPECT_TRUE(hud->pauseContainer->activeSelf()) << byBack;
        EXPECT_TRUE(board->isStopped) << byBack;
    }
    // The back key is the pause card's again: it resumes.
    Frame(Press(engine::Key::Escape));
    Frame();
    EXPECT_FALSE(board->isStopped);
    EXPECT_FALSE(hud->pauseContainer->activeSelf());
}

TEST_F(HudTest, GameOverStoresTheBestAndAnnouncesAnUnlockOnce) {
    StartGame();
    hud->SetScore(1000);
    hud->ShowGameOver();
    EXPECT_TRUE(hud->gameOverContainer->activeSelf());
    EXPECT_EQ(hud->gameOverScoreText->text, "1000");
    EXPECT_EQ(hud->gameOverBestText->text, "1000");
    EXPECT_TRUE(hud->newLevelToast->activeSelf());
    EXPECT_EQ(hud->newLevelToastText->text, "SURVIVAL MODE UNLOCKED");
    // The card itself keeps the news after the toast has gone, for as long as it is up.
    ASSERT_TRUE(Shown(hud->gameOverUnlockText));
    EXPECT_EQ(hud->gameOverUnlockText->text, "SURVIVAL UNLOCKED");
    for (int i = 0; i < 600 && hud->newLevelToast->activeSelf(); ++i) Step(1);
    EXPECT_FALSE(hud->newLevelToast->activeSelf());
    EXPECT_TRUE(Shown(hud->gameOverUnlockText));
    EXPECT_FALSE(Shown(hud->saveWarningText));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/info.dat"));
    // Nothing of the HUD's own buttons shows through the game-over backdrop.
    EXPECT_FALSE(hud->toggleSoundImage->gameObject()->parent()->activeSelf());
    hud->HideGameOver();
    EXPECT_TRUE(hud->toggleSoundImage->gameObject()->parent()->activeSelf());
    hud->ShowGameOver();

    // A second game over 1000 in the same process: already open, no toast; best unchanged.
    hud->newLevelToast->SetActive(false);
    hud->SetScore(700);
    hud->ShowGameOver();
    EXPECT_FALSE(hud->newLevelToast->activeSelf());
    EXPECT_EQ(hud->gameOverBestText->text, "1000");
    EXPECT_FALSE(Shown(hud->gameOverUnlockText));
    EXPECT_EQ(DataManager::Instance()->CurrentScore(), 700.0f);
}

// The game-over card by the keys, as a player meets it after a game played with them: the drop
// key hit twice a second from play until the card is up, then the one input of each case. For
// kResultsInputHold of game time the card takes nothing: keys, a pad's press (Space to the
// shell), the back key, taps, and a press that went down during the hold and comes up after it;
// Down presses from the last moments of play leave the focus on REPLAY. After the hold the first
// press of REPLAY replays, and the next card (after the replay) has its focus on REPLAY again.
TEST_F(HudTest, TheGameOverCardTakesInputOnlyAfterAMomentWithTheFocusOnReplay) {
    using engine::Key;
    constexpr float kDt = 1.0f / 60.0f;
    const auto frame = [](std::function<void()> input) {
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
        if (input) input();
        engine::UISystem::HandleInput();
        testing_support::StepFrames(1, kDt);
        engine::Input::BeginEvents();
    };
    const auto press = [](Key key) { return [key] { engine::PressKey(key); }; };
    const auto replayButton = [this] {
        return hud->gameOverItems.front()->GetComponent<engine::UIButton>();
    };
    const auto replayCentre = [&] {
        engine::UISystem::Layout(540, 960);
        const auto* rect = replayButton()->gameObject()->GetComponent<engine::UIRect>();
        return rect->screenMin + rect->screenSize * 0.5f;
    };
    // Ends the game by height and waits for the card, with the drop key hit twice a second and
    // Down in the frames around the card's arrival; returns the frames the card holds its input.
    const auto endGame = [&] {
        hud->hideTutorialImage();
        engine::GameObject* top = board->spawnedClones.back();
        glm::vec3 p = top->position();
        p.y = board->GameOverHeight();
        top->SetPosition(p);
        board->CheckGameOver();
        ASSERT_TRUE(board->isEnding);
        for (int i = 0; i < 600 && !hud->gameOverContainer->activeSelf(); ++i)
            frame(i % 30 == 0 ? press(Key::Space) : press(Key::Down));
        ASSERT_TRUE(hud->gameOverContainer->activeSelf());
        ASSERT_TRUE(hud->ResultsHeld());
    };
    const auto expectFocusOnReplayAfterTheHold = [&] {
        for (int i = 0; i < 120 && hud->ResultsHeld(); ++i) frame(nullptr);
        ASSERT_FALSE(hud->ResultsHeld());
        frame(nullptr);
        EXPECT_EQ(engine::UINavigation::focused(), replayButton());
    };

    struct Case {
        const char* name;
        // Given every frame of the hold, or at the frames' half-second.
        std::function<void()> input;
        bool everyFrame;
    };
    const Case cases[] = {
        {"Space at 0.5 s", press(Key::Space), false},
        {"Return every frame", press(Key::Return), true},
        {"Down every frame", press(Key::Down), true},
        {"Tab every frame", press(Key::Tab), true},
        {"back key every frame", press(Key::Escape), true},
        {"a tap on REPLAY every frame",
         [&] {
             const glm::vec2 c = replayCentre();
             engine::Input::PointerPressed(c, 0.0);
             engine::Input::PointerReleased(c, 0.0);
         },
         true},
        {"a press on REPLAY at 0.5 s released after the hold",
         [&] { engine::Input::PointerPressed(replayCentre(), 0.0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        engine::UINavigation::Reset();
        engine::UISystem::Reset();
        // The menu, where the back key leads from the card.
        engine::World::Get().RegisterScene(0, [] {});
        StartGame();
        endGame();
        const int loads = engine::World::Get().loadCount();
        // Up to 0.77 s of game time: held throughout, whatever came in.
        for (int f = 0; f < 46; ++f) frame(c.everyFrame || f == 30 ? c.input : nullptr);
        EXPECT_TRUE(hud->ResultsHeld());
        EXPECT_EQ(engine::World::Get().loadCount(), loads) << "the card replayed";
        EXPECT_EQ(engine::World::Get().activeScene(), 1) << "the card went to the menu";
        // And over by 0.85 s.
        for (int f = 0; f < 5 && hud->ResultsHeld(); ++f) frame(c.everyFrame ? c.input : nullptr);
        EXPECT_FALSE(hud->ResultsHeld());
        EXPECT_EQ(engine::World::Get().loadCount(), loads) << "the card replayed";
        EXPECT_EQ(engine::World::Get().activeScene(), 1) << "the card went to the menu";
        EXPECT_TRUE(hud->gameOverContainer->activeSelf());
        frame([&] { engine::Input::PointerReleased(replayCentre(), 0.0); });
        ASSERT_EQ(engine::World::Get().loadCount(), loads);
        frame(nullptr);
        EXPECT_EQ(engine::UINavigation::focused(), replayButton());
    }

    // After the hold: Down moves the focus, Up brings it back, Space replays; the next card opens
    // on REPLAY.
    Reset();
    engine::UINavigation::Reset();
    StartGame();
    endGame();
    expectFocusOnReplayAfterTheHold();
    frame(press(Key::Down));
    EXPECT_NE(engine::UINavigation::focused(), replayButton());
    frame(press(Key::Up));
    EXPECT_EQ(engine::UINavigation::focused(), replayButton());
    const int loads = engine::World::Get().loadCount();
    frame(press(Key::Space));
    engine::World::Get().Flush();
    ASSERT_EQ(engine::World::Get().loadCount(), loads + 1);
    board = CurrentGameScene().board;
    hud = CurrentGameScene().hud;
    frame(nullptr);
    ASSERT_FALSE(hud->gameOverContainer->activeSelf());
    endGame();
    expectFocusOnReplayAfterTheHold();
    // The in-place restart and the next game over open the card on REPLAY too.
    frame(press(Key::Down));
    board->RestartLevel();
    frame(nullptr);
    endGame();
    expectFocusOnReplayAfterTheHold();
}

// The game-over card's coloured band reaches past the card's top edge and sides, so the white
// card's anti-aliased rim does not show as a light line round the band's top corners.
TEST_F(HudTest, TheGameOverBandCoversTheCardsTopRim) {
    StartGame();
    hud->ShowGameOver();
    for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1280, 720}}) {
        engine::UISystem::Layout(window.x, window.y);
        const float k = engine::UISystem::ScaleFactor(window.x, window.y);
        const auto* band = hud->gameOverBg1->gameObject()->GetComponent<engine::UIRect>();
        const auto* card = hud->gameOverBg1->gameObject()->parent()->GetComponent<engine::UIRect>();
        ASSERT_NE(card, nullptr);
        SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y));
        EXPECT_LE(band->screenMin.x, card->screenMin.x - 1.5f * k);
        EXPECT_GE(band->screenMin.x + band->screenSize.x,
                  card->screenMin.x + card->screenSize.x + 1.5f * k);
        EXPECT_LE(band->screenMin.y, card->screenMin.y - 1.5f * k);
    }
}

// Each caption of the game-over card stands on its value's baseline (as the UI pass places a
// line of text: centred by ascent plus descent in its box), left of the value with room between
// them even for a long score, on a tall and a wide window.
TEST_F(HudTest, TheGameOverCaptionsStandOnTheirValuesBaselines) {
    StartGame();
    hud->SetScore(1234567);
    hud->ShowGameOver();
    const engine::Font& font = engine::Font::Get(true);
    const auto baseline = [&font](const engine::UIText* text) {
        const auto* rect = text->gameObject()->GetComponent<engine::UIRect>();
        const float px = text->fontSize * rect->pixelScale;
        return rect->screenMin.y +
               0.5f * (rect->screenSize.y - font.Ascent(px) - font.Descent(px)) + font.Ascent(px);
    };
    const auto inkEdge = [](const engine::UIText* text, bool right) {
        const auto* rect = text->gameObject()->GetComponent<engine::UIRect>();
        const float w = text->PreferredWidth() * rect->pixelScale;
        if (text->align == engine::TextAlign::Left) return rect->screenMin.x + (right ? w : 0.0f);
        return rect->screenMin.x + rect->screenSize.x - (right ? 0.0f : w);
    };
    for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1366, 768}}) {
        SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y));
        engine::UISystem::Layout(window.x, window.y);
        const float k = engine::UISystem::ScaleFactor(window.x, window.y);
        engine::GameObject* card = hud->gameOverScoreText->gameObject()->parent();
        std::vector<const engine::UIText*> captions, values;
        for (int i = 0; i < card->childCount(); ++i) {
            const engine::GameObject* child = card->GetChild(i);
            if (child->name() == "Caption")
                captions.push_back(child->GetComponent<engine::UIText>());
            if (child->name() == "Value") values.push_back(child->GetComponent<engine::UIText>());
        }
        ASSERT_EQ(captions.size(), 3u);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[0], hud->gameOverScoreText);
        for (std::size_t i = 0; i < captions.size(); ++i) {
            SCOPED_TRACE(captions[i]->text);
            EXPECT_NEAR(baseline(captions[i]), baseline(values[i]), 1.0f);
            EXPECT_LT(inkEdge(captions[i], true) + 16.0f * k, inkEdge(values[i], false));
        }
    }
}

// The warning glow at the limit shows while the tower's top line is within two lines of it and
// not otherwise, fading in and out over a few frames rather than at once; it goes when the game
// ends, and it hangs below the resting piece, never over it.
TEST_F(HudTest, TheLimitWarningShowsOnlyWithinTwoLinesOfTheLimit) {
    StartGame();
    WaitForRest();
    Freeze();
    auto* warning = engine::World::Get().FindObjectOfType<LimitWarning>();
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(warning->band, nullptr);
    ClearTower();
    for (int i = 0; i < 3; ++i) AddTowerLine(0b0111);
    engine::GameObject* top = board->spawnedClones.back();
    // Waits for the band to settle (at most two seconds); says whether it came to full.
    const auto settle = [&] {
        for (int i = 0; i < 120 && warning->shown() > 0.0f && warning->shown() < 1.0f; ++i) Step(1);
        return warning->shown() >= 1.0f;
    };
    struct Case {
        float lines;  // between the top line and the limit
        bool shown;
    } cases[] = {{4.0f, false}, {2.3f, false}, {1.9f, true}, {0.4f, true}, {2.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const bool before = warning->shown() >= 1.0f;
        glm::vec3 at = top->position();
        at.y = board->GameOverHeight() - c.lines * board->pieceHeight;
        top->SetPosition(at);
        Step(1);
        if (before != c.shown) {
            // One frame in, the band is on its way, not there.
            EXPECT_GT(warning->shown(), 0.0f);
            EXPECT_LT(warning->shown(), 1.0f);
        }
        EXPECT_EQ(settle(), c.shown);
        EXPECT_EQ(warning->band->enabled(), c.shown);
    }

    // At full strength the band's top edge is the piece's lower face or below it.
    top->SetPosition(
        {top->position().x, board->GameOverHeight() - board->pieceHeight, top->position().z});
    Step(1);
    ASSERT_TRUE(settle());
    float bandTop = -1e9f;
    const glm::mat4 toWorld = warning->gameObject()->localToWorldMatrix();
    for (const engine::Vertex& v : warning->band->mesh->vertices)
        bandTop = std::max(bandTop, glm::vec3(toWorld * glm::vec4(v.position, 1.0f)).y);
    const float pieceBottom =
        board->rotatingPlayerClones.front()->position().y - 0.5f * board->pieceHeight;
    EXPECT_LE(bandTop, pieceBottom + 1e-3f);

    board->gameOver = true;
    Step(1);
    EXPECT_FALSE(settle());
    EXPECT_FALSE(warning->band->enabled());
}

// The glow stays faint but there on every sky of the theme drift: at full strength it keeps
// its least contrast against the sky of its rows, each palette triple blended towards each one.
TEST(LimitWarningInk, KeepsItsContrastOverTheWholeThemeDrift) {
    constexpr int kTriples = static_cast<int>(ColorUtils::colorThemePatterns.size()) / 3;
    ThemeColorHandler drift;
    const auto triple = [&drift](int k) {
        std::array<engine::Color, 3> t;
        for (int i = 0; i < 3; ++i)
            t[static_cast<std::size_t>(i)] =
                ColorUtils::colorThemePatterns[static_cast<std::size_t>(3 * k + i)].ToColor();
        t[2].a = drift.alpha;
        return t;
    };
    int deepened = 0;
    for (int from = 0; from < kTriples; ++from) {
        for (int to = 0; to < kTriples; ++to) {
            for (const int call : {1, drift.stepColor / 2, drift.stepColor - 1}) {
                drift.colorFrom = triple(from);
                drift.colorTo = triple(to);
                drift.count = call;
                const std::array<engine::Color, 3> step = drift.GetNextColor();
                const engine::Color high = contrast::Sky(step[0], step[1], LimitWarning::kRowTop);
                const engine::Color low = contrast::Sky(step[0], step[1], LimitWarning::kRowBottom);
                engine::Color ink = LimitWarning::InkFor({high, low});
                deepened += ink == LimitWarning::kWarm ? 0 : 1;
                ink.a = LimitWarning::kPeakAlpha;
                for (const engine::Color& sky : {high, low, contrast::Sky(step[0], step[1], 0.5f)})
                    EXPECT_GE(contrast::Ratio(contrast::Over(ink, sky), sky), 1.3f - 1e-3f)
                        << from << " -> " << to << " at " << call;
            }
        }
    }
    // Warm skies take the deepened ink, the others the warm one.
    EXPECT_GT(deepened, 0);
}

TEST_F(HudTest, AFailedSaveIsShownAndTheScoreKept) {
    StartGame();
    const std::string blocker = dataDir + "/info.dat.tmp." + std::to_string(::getpid());
    std::filesystem::create_directory(blocker);
    hud->SetScore(420);
    hud->ShowGameOver();
    std::filesystem::remove(blocker);
    EXPECT_TRUE(hud->saveFailed);
    EXPECT_TRUE(Shown(hud->saveWarningText));
    EXPECT_EQ(DataManager::Instance()->TopScore(), 420.0f);
}

// Once the services are gone (the application shutting down), every caller skips them: the end
// of a game, pausing, the game-over screen, leaving for the menu and a button press still work.
TEST_F(HudTest, EveryCallerCopesWithServicesThatAreGone) {
    StartGame();
    engine::GameObject::Destroy(AudioManager::Instance()->gameObject());
    engine::GameObject::Destroy(LeaderBoardHandler::Instance()->gameObject());
    Step(1);
    ASSERT_EQ(AudioManager::Instance(), nullptr);
    ASSERT_EQ(LeaderBoardHandler::Instance(), nullptr);
    hud->pauseApp();
    hud->unPauseApp();
    hud->OnGameOver();
    EXPECT_EQ(hud->timeUpText->text, "GAME OVER");
    hud->SetScore(1000);
    hud->ShowGameOver();
    EXPECT_EQ(hud->newLevelToastText->text, "SURVIVAL MODE UNLOCKED");
    engine::GameObject::Create("button")->AddComponent<MenuButtonListener>()->OnPointerDown();
    hud->LoadMainMenu();
}

// The HUD's own buttons, tapped where the layout puts them: the pause button pauses the board and
// opens the pause screen; its MENU button leaves for the main menu.
TEST_F(HudTest, ThePauseButtonPausesAndThePauseMenuLeavesForTheMenu) {
    engine::World::Get().RegisterScene(0, [] {});
    StartGame();
    WaitForRest();
    hud->hideTutorialImage();  // it covers the first game until tapped
    const auto find = [](engine::GameObject* root, const std::string& name) {
        std::vector<engine::GameObject*> open{root};
        while (!open.empty()) {
            engine::GameObject* object = open.back();
            open.pop_back();
            if (object->name() == name && object->GetComponent<engine::UIButton>())
                return object->GetComponent<engine::UIButton>();
            for (int i = 0; i < object->childCount(); ++i) open.push_back(object->GetChild(i));
        }
        return static_cast<engine::UIButton*>(nullptr);
    };
    const auto tap = [](engine::UIButton* button) {
        engine::UISystem::Layout(540, 960);
        const auto* rect = button->gameObject()->GetComponent<engine::UIRect>();
        const glm::vec2 at = rect->screenMin + rect->screenSize * 0.5f;
        engine::Input::BeginEvents();
        engine::Input::PointerPressed(at, engine::Time::time);
        engine::Input::PointerReleased(at, engine::Time::time + 0.05);
        engine::UISystem::HandleInput();
    };
    engine::GameObject* root = hud->pauseButton->gameObject();
    while (root->parent()) root = root->parent();
    engine::UIButton* pause = find(root, "PauseButton");
    ASSERT_NE(pause, nullptr);
    tap(pause);
    EXPECT_TRUE(board->isStopped);
    EXPECT_TRUE(hud->pauseContainer->activeSelf());
    EXPECT_FALSE(hud->pauseButton->gameObject()->activeSelf());
    Step(60);  // the dialog has come in
    engine::UIButton* menu = find(hud->pauseContainer, "Menu");
    ASSERT_NE(menu, nullptr);
    tap(menu);
    Step(1);
    // MENU asks before the run is dropped; leaving goes.
    EXPECT_EQ(engine::World::Get().activeScene(), 1);
    engine::UIButton* leave = find(root, "Confirm");
    ASSERT_NE(leave, nullptr);
    tap(leave);
    Step(1);
    EXPECT_EQ(engine::World::Get().activeScene(), 0);
}

}  // namespace

namespace {

// Where a point in the camera's frame shows on a w x h window (pixels, y down).
glm::vec2 OnScreen(glm::vec3 local, float fovDegrees, float w, float h) {
    const float halfHeight = local.z * std::tan(glm::radians(fovDegrees * 0.5f));
    const float halfWidth = halfHeight * w / h;
    return {(local.x / halfWidth + 1.0f) * 0.5f * w, (1.0f - local.y / halfHeight) * 0.5f * h};
}

// The HUD's read-outs and buttons keep to a portrait column centred over the play (9:16 at the
// widest, the whole window when it is narrower) and clear of every window edge, on every window
// shape; the preview and the BRICK PICK markers keep their places beside their HUD texts there
// and scale with the HUD.
TEST_F(HudTest, TheHudKeepsToThePlayColumnWithThePreviewAndMarkersBesideItsTexts) {
    StartGame(SpawnControllerType::BRICK_PICK);
    hud->timerLabel->gameObject()->SetActive(true);
    hud->timerText->gameObject()->SetActive(true);
    const float fov = CurrentGameScene().camera->fieldOfViewDegrees;
    const glm::vec2 sizes[] = {{540, 960}, {720, 1560}, {1080, 1920}, {1280, 720}, {960, 960},
                               {320, 480}, {1366, 768}, {1920, 1080}, {3440, 1440}};
    for (const glm::vec2& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        engine::UISystem::Layout(static_cast<int>(size.x), static_cast<int>(size.y));
        Step(1);
        const float k =
            engine::UISystem::ScaleFactor(static_cast<int>(size.x), static_cast<int>(size.y));
        const float columnWidth = std::min(size.x, size.y * 9.0f / 16.0f);
        const float left = (size.x - columnWidth) * 0.5f, right = left + columnWidth;
        const float margin = 12.0f * k;
        const engine::Component* parts[] = {
            hud->pauseButton, hud->toggleSoundImage, hud->scoreLabel,     hud->scoreText,
            hud->bestText,    hud->levelLabel,       hud->levelText,      hud->nextPieceLabel,
            hud->timerLabel,  hud->timerText,        hud->brickPickLabel, hud->brickPickCounts[0]};
        for (const engine::Component* part : parts) {
            if (!part->gameObject()->activeInHierarchy()) continue;
            const auto* rect = part->gameObject()->GetComponent<engine::UIRect>();
            const glm::vec2 lo = rect->screenMin, hi = rect->screenMin + rect->screenSize;
            EXPECT_GE(lo.x, std::max(left, margin) - 0.5f) << part->gameObject()->name();
            EXPECT_LE(hi.x, std::min(right, size.x - margin) + 0.5f) << part->gameObject()->name();
            EXPECT_GE(lo.y, margin - 0.5f) << part->gameObject()->name();
        }
        const engine::UIRect* caption =
            hud->nextPieceLabel->gameObject()->GetComponent<engine::UIRect>();
        const glm::vec2 preview =
            OnScreen(board->nextStepContainer->localPosition(), fov, size.x, size.y);
        EXPECT_NEAR(preview.x, caption->screenMin.x + caption->screenSize.x - 46.0f * k, 1.0f);
        EXPECT_NEAR(preview.y, caption->screenMin.y + 144.0f * k, 1.0f);
        EXPECT_GT(preview.x, left);
        EXPECT_LT(preview.x, right);
        EXPECT_NEAR(board->nextStepContainer->localScale().x, k * 960.0f / size.y, 1e-4f);
        int markers = 0;
        for (std::size_t i = 0; i < board->brickPickShapes.size(); ++i) {
            // Only the markers of targets in play are shown, each with its counter.
            if (!board->brickPickShapes[i]->activeSelf()) continue;
            ++markers;
            const engine::UIRect* counter =
                hud->brickPickCounts[i]->gameObject()->GetComponent<engine::UIRect>();
            const glm::vec2 marker =
                OnScreen(board->brickPickShapes[i]->localPosition(), fov, size.x, size.y);
            EXPECT_NEAR(marker.x, counter->screenMin.x - 30.0f * k, 1.0f) << i;
            EXPECT_NEAR(marker.y, counter->screenMin.y + 19.0f * k, 1.0f) << i;
            EXPECT_GT(marker.x, left);
        }
        EXPECT_GE(markers, 1);
    }
}

// The card's title repeats what play said at its end: TIME'S UP only when the countdown ran out.
TEST_F(HudTest, TheGameOverTitleSaysHowTheGameEnded) {
    enum class End { Time, Tower, Neither };
    const struct {
        SpawnControllerType mode;
        End end;
        const char* title;
    } cases[] = {
        {SpawnControllerType::STANDARD, End::Tower, "GAME OVER"},
        {SpawnControllerType::SURVIVAL, End::Tower, "GAME OVER"},
        {SpawnControllerType::TIME_CHALLENGE, End::Time, "TIME'S UP"},
        {SpawnControllerType::TIME_CHALLENGE, End::Tower, "GAME OVER"},
        {SpawnControllerType::TIME_CHALLENGE, End::Neither, "GAME OVER"},
        {SpawnControllerType::BRICK_PICK, End::Tower, "GAME OVER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.title);
        Reset();
        StartGame(c.mode);
        if (c.end == End::Time) hud->OnTimeUp();
        if (c.end == End::Tower) hud->OnGameOver();
        hud->ShowGameOver();
        EXPECT_EQ(hud->gameOverShareTitleOutline->text, c.title);
        EXPECT_EQ(hud->gameOverShareTitleShadow->text, c.title);
    }
    // A card after an in-place restart forgets the last game's ending.
    hud->HideGameOver();
    hud->ShowGameOver();
    EXPECT_EQ(hud->gameOverShareTitleOutline->text, "GAME OVER");
}

// A TIME TRIAL left alone: the timer warns through its last five seconds, and the card that
// follows the countdown's end says TIME'S UP.
TEST_F(HudTest, TheCountdownWarnsAtTheEndAndItsCardSaysTimesUp) {
    StartGame(SpawnControllerType::TIME_CHALLENGE);
    const engine::Color normal = hud->timerText->color;
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 60 * 40 && !done(); ++i) Step(1);
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return hud->timerText->text == "00:05"; }));
    EXPECT_FALSE(hud->TimerWarning());
    ASSERT_TRUE(runUntil([&] { return hud->timerText->text == "00:04"; }));
    EXPECT_TRUE(hud->TimerWarning());
    EXPECT_EQ(hud->timerText->color, ScoreController::kTimerWarnColor);
    EXPECT_NE(normal, ScoreController::kTimerWarnColor);
    // Each tick pulses the timer: larger at once, back to its size before the next tick.
    const engine::UIRect* rect = hud->timerText->gameObject()->GetComponent<engine::UIRect>();
    Step(1);
    EXPECT_GT(rect->scale.x, 1.05f);
    ASSERT_TRUE(runUntil([&] { return rect->scale.x == 1.0f; }));
    EXPECT_EQ(hud->timerText->text, "00:04");
    ASSERT_TRUE(runUntil([&] { return hud->gameOverContainer->activeSelf(); }));
    EXPECT_EQ(hud->gameOverShareTitleOutline->text, "TIME'S UP");
}

TEST_F(HudTest, TheTimerWarnsOnlyInItsLastFiveSeconds) {
    EXPECT_TRUE(ScoreController::TimerWarns(4.9f));
    EXPECT_FALSE(ScoreController::TimerWarns(5.1f));
    StartGame(SpawnControllerType::TIME_CHALLENGE);
    const engine::Color normal = hud->timerText->color;
    // Shown seconds in turn, a bonus taking the count out of the warning again.
    const std::pair<int, bool> ticks[] = {{20, false}, {5, false}, {4, true},
                                          {0, true},   {6, false}, {3, true}};
    for (const auto& [seconds, warns] : ticks) {
        hud->UpdateTimer(seconds);
        EXPECT_EQ(hud->TimerWarning(), warns) << seconds;
        EXPECT_EQ(hud->timerText->color, warns ? ScoreController::kTimerWarnColor : normal)
            << seconds;
    }
    hud->UpdateTimer(8);
    EXPECT_EQ(hud->timerText->gameObject()->GetComponent<engine::UIRect>()->scale.x, 1.0f);
}

// NEW BEST only for a score above the mode's old best.
TEST_F(HudTest, NewBestOnlyWhenTheBestWasBeaten) {
    const struct {
        float oldBest;
        int score;
        bool newBest;
    } cases[] = {
        {500, 501, true}, {500, 500, false}, {500, 120, false}, {0, 0, false}, {0, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldBest << " " << c.score);
        Reset();
        StartGame(SpawnControllerType::SURVIVAL);
        DataManager::Instance()->SetTopScore(c.oldBest);
        hud->SetScore(c.score);
        hud->ShowGameOver();
        EXPECT_EQ(hud->gameOverNewBest->activeSelf(), c.newBest);
    }
}

// The HUD's best is the current mode's, and follows the score once the score passes it.
TEST_F(HudTest, TheHudShowsTheModesBestAndFollowsTheScorePastIt) {
    // Earlier games saved a best in two modes; the new game reads them back from the save.
    const std::pair<SpawnControllerType, int> earlier[] = {{SpawnControllerType::STANDARD, 900},
                                                           {SpawnControllerType::SURVIVAL, 300}};
    for (const auto& [mode, score] : earlier) {
        Reset();
        StartGame(mode);
        hud->SetScore(score);
        hud->ShowGameOver();
    }
    Reset();
    StartGame(SpawnControllerType::SURVIVAL);
    EXPECT_TRUE(Shown(hud->bestText));
    EXPECT_EQ(hud->bestText->text, "BEST 300");
    const std::pair<int, const char*> scores[] = {
        {120, "BEST 300"}, {300, "BEST 300"}, {301, "BEST 301"}, {1792, "BEST 1792"}};
    for (const auto& [score, text] : scores) {
        hud->SetScore(score);
        EXPECT_EQ(hud->bestText->text, text) << score;
    }
    hud->ShowGameOver();
    EXPECT_FALSE(Shown(hud->bestText));
    // An in-place restart starts from the best the last game set.
    hud->HideGameOver();
    hud->SetScore(0);
    EXPECT_TRUE(Shown(hud->bestText));
    EXPECT_EQ(hud->bestText->text, "BEST 1792");
}

// The read-outs show what the board announces: its targets and their hits, its countdown, its
// score and level.
TEST_F(HudTest, TheReadOutsFollowWhatTheBoardAnnounces) {
    StartGame(SpawnControllerType::BRICK_PICK);
    ASSERT_TRUE(board->brickPickColors[0]);
    EXPECT_TRUE(Shown(hud->brickPickCounts[0]));
    EXPECT_EQ(hud->brickPickCounts[0]->text,
              std::to_string(board->brickPickColors[0]->brickPickCounts) + "x");
    EXPECT_FALSE(Shown(hud->brickPickCounts[1]));
    board->Emit(&BoardEvents::OnTargetHit, 0, 3);
    EXPECT_EQ(hud->brickPickCounts[0]->text, "3x");
    EXPECT_TRUE(Shown(hud->brickPickCounts[0]));
    board->Emit(&BoardEvents::OnTargetHit, 0, 0);
    EXPECT_FALSE(Shown(hud->brickPickCounts[0]));
    board->SetScore(321);
    board->SetLevel(3, LevelCause::Score);
    EXPECT_EQ(hud->scoreText->text, "321");
    EXPECT_EQ(hud->Score(), 321);
    EXPECT_EQ(hud->levelText->text, "3");

    Reset();
    StartGame(SpawnControllerType::TIME_CHALLENGE);
    EXPECT_TRUE(Shown(hud->timerText));
    board->AddTime(40 - board->timeChallengeremainingTime);
    EXPECT_EQ(hud->timerText->text, "00:40");
}

TEST_F(HudTest, TheBrickPickCountersHaveACaptionWhileAnyIsShown) {
    StartGame(SpawnControllerType::STANDARD);
    EXPECT_FALSE(Shown(hud->brickPickLabel));
    Reset();
    StartGame(SpawnControllerType::BRICK_PICK);
    EXPECT_TRUE(Shown(hud->brickPickLabel));
    EXPECT_EQ(hud->brickPickLabel->text, "TARGET");
    for (int i = 0; i < static_cast<int>(hud->brickPickCounts.size()); ++i)
        hud->ToggleBrickPickCount(i, i == 0);
    EXPECT_TRUE(Shown(hud->brickPickLabel));
    // Another slot emptying leaves the caption over the one still counting.
    hud->ToggleBrickPickCount(2, false);
    EXPECT_TRUE(Shown(hud->brickPickLabel));
    hud->ToggleBrickPickCount(0, false);
    EXPECT_FALSE(Shown(hud->brickPickLabel));
    hud->ToggleBrickPickCount(0, true);
    ASSERT_TRUE(board->brickPickShapes[0]->activeSelf());
    hud->ShowGameOver();
    EXPECT_FALSE(Shown(hud->brickPickLabel));
    // Nothing of the targets shows through the card.
    for (engine::GameObject* marker : board->brickPickShapes) EXPECT_FALSE(marker->activeSelf());
}

}  // namespace
