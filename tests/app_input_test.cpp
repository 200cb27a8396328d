// The app shell's input path with real SDL events pushed into its queue: the mouse, fingers in
// drawable pixels with one finger driving the pointer, touches that SDL also reports as mouse
// events, and the arrow keys that send swipes.
#include <gtest/gtest.h>

#include <SDL.h>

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
    std::vector<std::string> args = {"quadrelle", "--headless", "--null-renderer", "--frames",
                                     "4", "--width", "400", "--height", "800", "--data-dir", dir};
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
    };
    ASSERT_EQ(app.Run(), 0);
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

}  // namespace
