// Drawing less while nothing moves: which UI panel counts as a card's shade over the scene, what
// the digest of the UI over it follows, which frames the redraw policy draws, and the game run
// headless on the GL backend: a covered screen shows a picture that cannot be told from one
// drawn now, drawn a few times a second; a minimised window draws nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/app/App.h"
#include "engine/app/RedrawPolicy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "tests/GameSession.h"
#include "tests/PictureCompare.h"
#include "tests/SdlEvents.h"

namespace {

using engine::GameObject;
using engine::RedrawPolicy;
using engine::UIImage;
using engine::UIRect;
using engine::UISystem;

using IdleUITest = testing_support::WorldTest;

UIImage* MakePanel(GameObject* parent, bool stretch, float rectAlpha, float colorAlpha) {
    GameObject* object = GameObject::Create("panel", parent);
    auto* rect = object->AddComponent<UIRect>();
    if (stretch) {
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->size = {0.0f, 0.0f};
    } else {
        rect->size = {400.0f, 500.0f};
    }
    rect->alpha = rectAlpha;
    auto* image = object->AddComponent<UIImage>();
    image->color = {0.1f, 0.1f, 0.2f, colorAlpha};
    return image;
}

// A shade is a plain panel over the whole window letting at most half through, in any window
// shape; a light tint, a card-sized panel or an image is not one.
TEST_F(IdleUITest, OnlyAFullWindowPanelOfHalfOrMoreIsTheCover) {
    struct Case {
        const char* name;
        bool stretch;
        float rectAlpha, colorAlpha;
        bool image;
        bool covers;
    };
    for (const Case& c : {Case{"a card's shade", true, 1.0f, 0.55f, false, true},
                          Case{"a backdrop faded by its rect", true, 0.86f, 1.0f, false, true},
                          Case{"just half", true, 0.5f, 1.0f, false, true},
                          Case{"a light tint", true, 1.0f, 0.16f, false, false},
                          Case{"a shade faded by its rect", true, 0.4f, 1.0f, false, false},
                          Case{"a card-sized panel", false, 1.0f, 1.0f, false, false},
                          Case{"a picture", true, 1.0f, 1.0f, true, false}}) {
        SCOPED_TRACE(c.name);
        engine::World::Get().Shutdown();
        UIImage* under = MakePanel(nullptr, false, 1.0f, 1.0f);
        UIImage* shade = MakePanel(nullptr, c.stretch, c.rectAlpha, c.colorAlpha);
        if (c.image) shade->image = "ui/pause.png";
        MakePanel(shade->gameObject(), false, 1.0f, 1.0f);
        for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1366, 768}}) {
            UISystem::Layout(window.x, window.y);
            ASSERT_EQ(UISystem::drawList().size(), 3u);
            EXPECT_EQ(UISystem::coverIndex(), c.covers ? 1 : -1);
        }
        (void)under;
    }
}

// The digest changes when anything over the shade moves, fades, comes, goes or says something
// else, or the window's size changes; not when the shade's colour drifts or what lies under the
// shade changes.
TEST_F(IdleUITest, TheDigestFollowsWhatIsOverTheShadeOnly) {
    UIImage* under = MakePanel(nullptr, false, 1.0f, 1.0f);
    UIImage* shade = MakePanel(nullptr, true, 1.0f, 0.55f);
    UIImage* card = MakePanel(shade->gameObject(), false, 1.0f, 1.0f);
    GameObject* label = GameObject::Create("label", card->gameObject());
    label->AddComponent<UIRect>();
    auto* text = label->AddComponent<engine::UIText>();
    text->text = "PAUSED";
    UIRect* cardRect = card->gameObject()->GetComponent<UIRect>();
    UIRect* underRect = under->gameObject()->GetComponent<UIRect>();

    UISystem::Layout(540, 960);
    std::uint64_t before = UISystem::overCoverDigest();
    const auto changed = [&] {
        UISystem::Layout(540, 960);
        const std::uint64_t now = UISystem::overCoverDigest();
        const bool differs = now != before;
        before = now;
        return differs;
    };
    EXPECT_FALSE(changed()) << "a layout of the same screen";
    shade->color = {0.3f, 0.1f, 0.1f, 0.6f};
    card->color = {0.9f, 0.9f, 0.8f, 1.0f};
    EXPECT_FALSE(changed()) << "colours drifting";
    underRect->anchoredPosition.x += 30.0f;
    under->color = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(changed()) << "what is under the shade";
    cardRect->anchoredPosition.y += 1.0f;
    EXPECT_TRUE(changed()) << "the card moving";
    cardRect->alpha = 0.9f;
    EXPECT_TRUE(changed()) << "the card fading";
    text->text = "RESUME";
    EXPECT_TRUE(changed()) << "a new text";
    label->SetActive(false);
    EXPECT_TRUE(changed()) << "an item going";
    UISystem::Layout(540, 961);
    EXPECT_NE(UISystem::overCoverDigest(), before) << "the window's size";
}

// One frame a step; `drawn` marks the frames that drew.
struct Frame {
    bool focused = true;
    bool covered = false;
    float shade = 0.55f;
    std::uint64_t digest = 0;
    int width = 540;
    bool invalidate = false;
};

std::string DrawnFrames(const std::vector<Frame>& frames) {
    RedrawPolicy policy;
    std::string drawn;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.invalidate) policy.Invalidate();
        const double now = static_cast<double>(i) / 60.0;
        const RedrawPolicy::Screen screen{f.covered, f.shade, f.digest, f.width, 960};
        const bool draws = policy.Wants(now, f.focused, screen);
        if (draws) policy.Drawn(now, screen);
        drawn += draws ? 'x' : '.';
    }
    return drawn;
}

std::vector<Frame> Repeat(const Frame& f, int n) {
    return std::vector<Frame>(static_cast<std::size_t>(n), f);
}

std::vector<Frame> Then(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RedrawPolicyTest, DrawsUnderAShadeAFewTimesASecondAndAtOnceWhenItsTopChanges) {
    const Frame play;
    Frame covered;
    covered.covered = true;
    Frame dense = covered;
    dense.shade = 0.86f;
    Frame moved = covered;
    moved.digest = 7;
    Frame unfocused;
    unfocused.focused = false;
    Frame unfocusedMoving = unfocused;
    unfocusedMoving.digest = 9;
    Frame resized = covered;
    resized.width = 600;
    Frame exposed = covered;
    exposed.invalidate = true;
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        const char* drawn;
    };
    for (const Case& c : {
             Case{"play", Repeat(play, 8), "xxxxxxxx"},
             Case{"under a shade", Then(Repeat(play, 1), Repeat(covered, 13)), "xx.....x.....x"},
             Case{"under a dense shade", Then(Repeat(play, 1), Repeat(dense, 13)),
                  "xx...........x"},
             Case{"the shade going", Then(Repeat(covered, 3), Repeat(play, 3)), "x..xxx"},
             Case{"a card moving over the shade",
                  Then(Then(Repeat(covered, 3), Repeat(moved, 3)), Repeat(covered, 2)), "x..x..x."},
             Case{"no focus, the menu moving",
                  Then(Repeat(play, 1), Then(Repeat(unfocused, 3), Repeat(unfocusedMoving, 9))),
                  "x.....x.....x"},
             Case{"a new window size", Then(Repeat(covered, 3), Repeat(resized, 2)), "x..x."},
             Case{"exposed", Then(Repeat(covered, 3), Repeat(exposed, 1)), "x..x"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawnFrames(c.frames), c.drawn);
    }
}

class IdleGameTest : public testing_support::WorldTest {
protected:
    // The sessions end themselves by asking to quit.
    void TearDown() override {
        engine::Application::quitRequested = false;
        WorldTest::TearDown();
    }
    // A returning player's folder and an input script of `lines`; the arguments of a headless
    // run on the GL backend that plays it.
    std::vector<std::string> Args(const std::string& lines, std::vector<std::string> more,
                                  bool firstLaunch = false) {
        std::ofstream(dataDir + "/preferences.txt") << (firstLaunch ? "" : "seenTutorial=1\n");
        const std::string script = dataDir + "/script.txt";
        std::ofstream(script) << lines;
        // Seeded (unless `more` names a seed): the same game, and the same moment of the theme's
        // drift, every run.
        std::vector<std::string> args = {"--headless", "--frames", "3000", "--width",
                                         "540",        "--height", "960",  "--data-dir",
                                         dataDir,      "--script", script};
        args.insert(args.end(), more.begin(), more.end());
        if (std::find(more.begin(), more.end(), "--seed") == more.end())
            args.insert(args.end(), {"--seed", "7"});
        return args;
    }
};

// Under the pause card, the results card and a full dialog the picture is drawn a few times a
// second (every step before the card came up). The picture on the screen just before the next
// one is drawn, the oldest a player sees, cannot be told from the one drawn in its place.
TEST_F(IdleGameTest, ACoveredScreenShowsAPictureThatCannotBeToldFromOneDrawnNow) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> args;
        bool firstLaunch = false;
    };
    for (const Case& c : {
             Case{"paused", "1 key P\n", {"--mode", "survival", "--bot"}},
             // Four drops end this game at once.
             Case{"game over",
                  "0.75 key Space\n1 key Space\n1.25 key Space\n1.5 key Space\n",
                  {"--mode", "standard", "--seed", "1"}},
             // The menu's SCORES button.
             Case{"a dialog", "1 tap 182 828\n", {}},
             // The lightest shade, over a turning tower.
             Case{"how to play", "", {"--mode", "survival"}, true},
         }) {
        SCOPED_TRACE(c.name);
        engine::Application::quitRequested = false;
        ResetProcessStateForTests();
        engine::DataPath::SetPersistentDataPath(dataDir);
        // The first step after the card came up, and the pictures drawn before it.
        long long coveredAt = -1, drawnInPlay = -1;
        // Settled: the shade is up and the last pictures came kCoveredInterval apart.
        long long settledAt = -1, picturesAtSettle = 0;
        long long lastPictures = 0, unchangedSteps = 0, stepsApart = 0;
        engine::Image onScreen, drawnNow;
        const int code =
            testing_support::RunSession(Args(c.script, c.args, c.firstLaunch), [&](long long step) {
                engine::App& app = *engine::App::current();
                const long long pictures = app.picturesDrawn();
                unchangedSteps = pictures == lastPictures ? unchangedSteps + 1 : 0;
                lastPictures = pictures;
                const bool covered = engine::UISystem::coverIndex() >= 0;
                if (covered && coveredAt < 0) {
                    coveredAt = step;
                    drawnInPlay = pictures;
                }
                // A step that draws the next picture under the card, the last one as old as they
                // get.
                const long long apart =
                    std::lround(RedrawPolicy::IntervalFor(engine::UISystem::coverOpacity()) * 60.0);
                if (covered && settledAt < 0 && step > 120 && unchangedSteps == apart - 1) {
                    stepsApart = apart;
                    settledAt = step;
                    picturesAtSettle = pictures;
                    ASSERT_TRUE(engine::ScreenCapture::Capture(*app.renderer(), onScreen));
                    engine::ScreenCapture::RequestCapture(
                        [&](const engine::Image& image) { drawnNow = image; });
                }
                if (settledAt >= 0 && step == settledAt + 120) engine::Application::Quit();
                if (settledAt >= 0) {
                    EXPECT_TRUE(covered) << "the card went at step " << step;
                }
            });
        ASSERT_EQ(code, 0);
        ASSERT_GE(settledAt, 0) << "the card's pictures never came a tenth of a second apart";
        EXPECT_EQ(drawnInPlay, coveredAt) << "play draws every step";
        // Two seconds under the card, give or take the picture the capture took.
        EXPECT_LE(lastPictures - picturesAtSettle, 120 / stepsApart + 2);
        EXPECT_GE(lastPictures - picturesAtSettle, 120 / stepsApart - 1);
        ASSERT_FALSE(drawnNow.empty());
        const testing_support::PictureDifference d = testing_support::Compare(onScreen, drawnNow);
        if (std::getenv("IDLE_SEED")) {
            std::fprintf(stderr, "DIFF %s mean %.3f worst %.3f\n", c.name, d.mean, d.worstBlock);
            engine::ScreenCapture::WritePng(std::string("/tmp/idle-stale-") + c.name + ".png",
                                            onScreen);
            engine::ScreenCapture::WritePng(std::string("/tmp/idle-fresh-") + c.name + ".png",
                                            drawnNow);
        }
        EXPECT_LT(d.mean, 1.0);
        EXPECT_LE(d.worstBlock, 8.0);
    }
}

// Minimised, the window draws nothing while the steps go on; restored, it draws at once.
TEST_F(IdleGameTest, AMinimisedWindowDrawsNothingUntilItIsRestored) {
    long long picturesWhenHidden = -1, picturesAfter = -1, restoredAt = -1;
    const int code =
        testing_support::RunSession(Args("", {"--mode", "survival", "--bot"}), [&](long long step) {
            const long long pictures = engine::App::current()->picturesDrawn();
            if (step == 30) {
                testing_support::PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            } else if (step == 31) {
                picturesWhenHidden = pictures;
            } else if (step > 31 && restoredAt < 0) {
                EXPECT_EQ(pictures, picturesWhenHidden) << "a picture at step " << step;
                if (step == 40) {
                    testing_support::PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
                    restoredAt = step;
                }
            } else if (restoredAt >= 0 && step == restoredAt + 2) {
                picturesAfter = pictures;
                engine::Application::Quit();
            }
        });
    ASSERT_EQ(code, 0);
    EXPECT_GT(picturesAfter, picturesWhenHidden);
}

}  // namespace
