// Game controllers on SDL's virtual joysticks: plugging and unplugging, several pads with the
// last one used active, buttons and the left stick's once-per-push directions.
#include "engine/platform/Gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/VirtualPad.h"

namespace {

using engine::GamepadAction;
using engine::Gamepads;

TEST(StickLatch, ADirectionFiresOnceUntilTheStickIsBackNearTheCentre) {
    struct Step {
        int x, y;
        std::optional<GamepadAction> fires;
    };
    const std::vector<Step> steps = {
        {0, 0, std::nullopt},
        {15000, 0, std::nullopt},  // not far enough
        {25000, 0, GamepadAction::Right},
        {32767, 0, std::nullopt},  // still the same push
        {15000, 3000, std::nullopt},
        {25000, 0, std::nullopt},  // never came back inside the release radius
        {3000, 3000, std::nullopt},
        {0, -25000, GamepadAction::Up},  // SDL's y points down
        {0, 0, std::nullopt},
        {-22000, 21000, GamepadAction::Left},  // the axis pushed further decides
        {0, 0, std::nullopt},
        {100, 32767, GamepadAction::Down},
    };
    engine::StickLatch latch;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(latch.Update(steps[i].x, steps[i].y), steps[i].fires) << "step " << i;
}

class VirtualPads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_TRUE(Gamepads::Init());
    }
    void TearDown() override {
        Gamepads::Shutdown();
        SDL_Quit();  // detaches the virtual pads left
    }

    // Plugs in a virtual pad; returns its instance id once the shell has seen it.
    SDL_JoystickID Plug() {
        const SDL_JoystickID id = testing_support::AttachVirtualPad();
        EXPECT_GE(id, 0) << SDL_GetError();
        Pump();
        return id;
    }
    void Unplug(SDL_JoystickID id) {
        testing_support::DetachVirtualPad(id);
        Pump();
    }
    // Sets a button or axis of a pad and returns the actions its events gave.
    std::vector<GamepadAction> Button(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), b, down ? 1 : 0);
        return Pump();
    }
    std::vector<GamepadAction> Axis(SDL_JoystickID id, SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), a, static_cast<Sint16>(value));
        return Pump();
    }
    std::vector<GamepadAction> Pump() {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        std::vector<GamepadAction> actions;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (auto action = Gamepads::HandleEvent(e)) actions.push_back(*action);
        return actions;
    }
};

using Actions = std::vector<GamepadAction>;

TEST_F(VirtualPads, PadsComeAndGoAndTheLastOneUsedIsActive) {
    EXPECT_EQ(Gamepads::count(), 0);
    EXPECT_EQ(Gamepads::active(), -1);
    const SDL_JoystickID first = Plug();
    EXPECT_EQ(Gamepads::count(), 1);
    EXPECT_EQ(Gamepads::active(), first);
    const SDL_JoystickID second = Plug();
    EXPECT_EQ(Gamepads::count(), 2);
    EXPECT_EQ(Gamepads::active(), second) << "a pad just plugged in is the one picked up";

    EXPECT_EQ(Button(first, SDL_CONTROLLER_BUTTON_A, true), Actions{GamepadAction::Press});
    EXPECT_EQ(Button(first, SDL_CONTROLLER_BUTTON_A, false), Actions{});
    EXPECT_EQ(Gamepads::active(), first);
    EXPECT_EQ(Axis(second, SDL_CONTROLLER_AXIS_LEFTX, 30000), Actions{GamepadAction::Right});
    EXPECT_EQ(Gamepads::active(), second);

    // Unplugging the active pad hands over to the one used before it.
    Unplug(second);
    EXPECT_EQ(Gamepads::count(), 1);
    EXPECT_EQ(Gamepads::active(), first);
    Unplug(first);
    EXPECT_EQ(Gamepads::count(), 0);
    EXPECT_EQ(Gamepads::active(), -1);

    // Plugged in again, a pad plays again.
    const SDL_JoystickID again = Plug();
    EXPECT_EQ(Button(again, SDL_CONTROLLER_BUTTON_START, true), Actions{GamepadAction::Pause});
}

TEST_F(VirtualPads, ButtonsAndTheLeftStickGiveTheirActions) {
    const SDL_JoystickID pad = Plug();
    struct Case {
        SDL_GameControllerButton button;
        std::optional<GamepadAction> action;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadAction::Up},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadAction::Down},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadAction::Left},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadAction::Right},
                          Case{SDL_CONTROLLER_BUTTON_A, GamepadAction::Press},
                          Case{SDL_CONTROLLER_BUTTON_B, GamepadAction::Back},
                          Case{SDL_CONTROLLER_BUTTON_START, GamepadAction::Pause},
                          Case{SDL_CONTROLLER_BUTTON_X, std::nullopt}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(Button(pad, c.button, true), c.action ? Actions{*c.action} : Actions{});
        EXPECT_EQ(Button(pad, c.button, false), Actions{}) << "a release does nothing";
    }
    // A push of the stick is one move, however long it is held or how it wobbles.
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767), Actions{GamepadAction::Down});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 28000), Actions{});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -25000), Actions{});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0), Actions{});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0), Actions{});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -25000), Actions{GamepadAction::Left});
    // The right stick and the triggers do not move the piece.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767), Actions{});
    EXPECT_EQ(Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), Actions{});
}

}  // namespace
