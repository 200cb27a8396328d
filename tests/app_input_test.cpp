// The app shell's input path with real SDL events pushed into its queue: the mouse, fingers in
// drawable pixels with one finger driving the pointer, touches that SDL also reports as mouse
// events, and the arrow keys that send swipes (a held key's repeats send none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "tests/SdlEvents.h"

namespace {

using testing_support::PushFinger;
using testing_support::PushKey;
using testing_support::PushMouseButton;
using testing_support::PushMouseMotion;

class AppInputTest : public testing_support::WorldTest {};

TEST_F(AppInputTest, MouseFingersAndArrowKeysBecomeSwipes) {
    std::vector<glm::vec2> swipes;
    engine::Input::SubscribeSwipe([&](const engine::Finger& f) { swipes.push_back(f.swipeDelta); });
    const std::string dir = dataDir;
    std::vector<std::string> args = {
        "quadrelle", "--headless", "--null-renderer", "--frames", "4", "--width", "400",
        "--height",  "800",        "--data-dir",      dir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    engine::App app(static_cast<int>(argv.size()), argv.data());
    app.beforeFrame = [&app] {
        if (app.framesRun() != 0) return;
        // The mouse: window pixels, y downward.
        PushMouseButton(SDL_MOUSEBUTTONDOWN, 0, 100, 500);
        PushMouseMotion(0, 200, 500);
        PushMouseButton(SDL_MOUSEBUTTONUP, 0, 250, 500);
        // A touch that SDL also reports as the mouse is handled by the finger events alone.
        PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 0, 0);
        PushMouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 300, 0);
        // Fingers: 0..1 of the drawable. A second finger neither moves nor ends the first's press.
        PushFinger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
        PushFinger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
        PushFinger(SDL_FINGERMOTION, 2, 0.5f, 0.1f);
        PushFinger(SDL_FINGERUP, 2, 0.1f, 0.1f);
        PushFinger(SDL_FINGERUP, 1, 0.25f, 0.3f);
        PushKey(SDLK_RIGHT);
        PushKey(SDLK_DOWN);
        // Shift on either side goes with the key to the mapping (Shift+Tab walks back).
        PushKey(SDLK_TAB);
        PushKey(SDLK_TAB, KMOD_LSHIFT);
        PushKey(SDLK_TAB, KMOD_RSHIFT);
        PushKey(SDLK_TAB, KMOD_LCTRL);
        // A key held down repeats; the repeats press nothing, so a key held from one screen
        // into the next does nothing there until it is let go and pressed again.
        SDL_Event held{};
        held.type = SDL_KEYDOWN;
        held.key.state = SDL_PRESSED;
        held.key.repeat = 1;
        for (SDL_Keycode k : {SDLK_DOWN, SDLK_TAB, SDLK_SPACE}) {
            held.key.keysym.sym = k;
            SDL_PushEvent(&held);
        }
    };
    std::vector<bool> tabShifts;
    engine::Input::SetRecorder([&](const engine::InputRecord& r) {
        if (r.kind == engine::InputRecord::Kind::Key && r.key == engine::Key::Tab)
            tabShifts.push_back(r.shift);
    });
    const int code = app.Run();
    engine::Input::SetRecorder(nullptr);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(tabShifts, (std::vector<bool>{false, true, true, false}));
    const float key = engine::Input::settings().minDistancePixels * 2.0f;
    const std::vector<glm::vec2> expected = {
        {150.0f, 0.0f}, {0.0f, 0.2f * 800.0f}, {key, 0.0f}, {0.0f, -key}};
    ASSERT_EQ(swipes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(swipes[i].x, expected[i].x, 0.01f);
        EXPECT_NEAR(swipes[i].y, expected[i].y, 0.01f);
    }
}

// A frame's key and pointer flags hold until a step has seen them: a frame that runs no step
// (a display faster than the steps) keeps them for the next frame's step, and of a frame's
// catch-up steps only the first sees them. The press arrives with the second frame's events.
TEST_F(AppInputTest, AFramesPressesReachOneStepWhateverTheStepsPerFrame) {
    struct Case {
        const char* name;
        std::vector<int> stepsPerFrame;
    };
    for (const Case& c :
         {Case{"a step each frame", {1, 1, 1}}, Case{"a frame of no step", {1, 0, 1, 1}},
          Case{"two frames of no step", {1, 0, 0, 2, 1}}, Case{"a catch-up frame", {1, 3, 1}},
          Case{"no step, then a catch-up", {1, 0, 4, 1}}}) {
        SCOPED_TRACE(c.name);
        engine::Input::Reset();
        int steps = 0;
        for (int n : c.stepsPerFrame) steps += n;
        std::vector<std::string> args = {"quadrelle", "--headless",          "--null-renderer",
                                         "--frames",  std::to_string(steps), "--data-dir",
                                         dataDir};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        engine::App app(static_cast<int>(argv.size()), argv.data());
        std::size_t frame = 0;
        app.frameSteps = [&] {
            // Called before the frame's events are taken.
            if (frame == 1) {
                PushKey(SDLK_ESCAPE);
                PushKey(SDLK_p);
                PushMouseButton(SDL_MOUSEBUTTONDOWN, 0, 10, 10);
            }
            const int n = frame < c.stepsPerFrame.size() ? c.stepsPerFrame[frame] : 1;
            ++frame;
            return n;
        };
        std::vector<std::string> seen;
        app.beforeFrame = [&] {
            std::string flags;
            if (engine::Input::GetBackKeyDown()) flags += "back ";
            if (engine::Input::GetPauseKeyDown()) flags += "pause ";
            if (engine::Input::GetPointerDown()) flags += "press ";
            seen.push_back(flags);
        };
        ASSERT_EQ(app.Run(), 0);
        std::vector<std::string> expected(static_cast<std::size_t>(steps));
        expected[1] = "back pause press ";
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
