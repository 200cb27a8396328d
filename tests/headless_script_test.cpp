/*
 * Checks that script text becomes a time-ordered list of events, that feeding the script a clock
 * value drives the engine's input state, and that a line it cannot read fails the parse with a
 * message naming it. The feeding tests parse first, then call Feed with rising times and look at
 * engine::Input or Application::quitRequested after each step. That state is static and outlives a
 * test, so those tests put it back before they end. One test covers the JSON object builder
 * instead.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "headless/InputScript.h"
#include "headless/Json.h"

TEST(InputScript, ParsesEventsInTimeOrderAndRejectsBadLines) {
    std::string error;
    // Six lines give four events: the comment and the empty line count for nothing, and the \r
    // before a newline is tolerated.
    auto script = InputScript::Parse(
        "# a comment\n"
        "1.5 swipe -80 0\n"
        "\n"
        "0.25 back\r\n"
        "2 tap\n"
        "3 pause\n",
        &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 4u);
    // "0.25 back" stands after "1.5 swipe" in the text, so finding it first shows the sort.
    EXPECT_EQ(script->events()[0].kind, ScriptEventKind::Back);
    EXPECT_EQ(script->events()[1].kind, ScriptEventKind::Swipe);
    EXPECT_EQ(script->events()[1].delta.x, -80.0f);

    for (const char* bad :
         {"1 swipe 10\n", "x back\n", "1 jump\n", "-1 tap\n", "1 tap extra\n", "1 swipe nan 0\n"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(InputScript::Parse(bad, &error));
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

TEST(InputScript, ABinaryLineIsEchoedEscapedAndCut) {
    // Escape sequences, a bell, a NUL and a long tail: none may reach the terminal raw.
    std::string line = "1 \x1b]0;owned\x07\x1b[2J";
    // The explicit length of 3 keeps the NUL, where a plain literal would end at once.
    line += std::string("\0\xff\\", 3) + std::string(500, 'z');
    std::string error;
    EXPECT_FALSE(InputScript::Parse(line + "\n", &error));
    // A backslash in the input comes out doubled, so it cannot be confused with the start of an
    // escape such as \x1b.
    EXPECT_NE(error.find("line 1: cannot read '1 \\x1b]0;owned\\x07\\x1b[2J\\x00\\xff\\\\zz"),
              std::string::npos)
        << error;
    for (const unsigned char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << int{c};
    EXPECT_LT(error.size(), 200u);
    EXPECT_NE(error.find("...'"), std::string::npos);
}

TEST(InputScript, FeedsEachEventOnceWhenItsTimeComes) {
    engine::Input::Reset();
    int swipes = 0;
    engine::Input::SubscribeSwipe([&](const engine::Finger&) { ++swipes; });
    auto script = InputScript::Parse("0.5 swipe 0 -90\n0.5 swipe 90 0\n1 back\n", nullptr);
    ASSERT_TRUE(script);
    script->Feed(0.49, {0, 0});
    EXPECT_EQ(swipes, 0);
    script->Feed(0.5, {0, 0});
    EXPECT_EQ(swipes, 2);
    engine::Input::BeginEvents();
    // The jump from 0.5 to 2.0 still delivers the event due at 1, while the count staying at 2
    // shows that the swipes are not replayed.
    script->Feed(2.0, {0, 0});
    EXPECT_EQ(swipes, 2);
    EXPECT_TRUE(engine::Input::GetBackKeyDown());
    EXPECT_TRUE(script->finished());
    engine::Input::Reset();
}

TEST(Json, EscapesAndKeepsOrder) {
    JsonObject o;
    // A string literal converts to bool more readily than to std::string, so the quoted "standard"
    // expected below also shows that Add takes it as text.
    o.Add("mode", "standard")
        .Add("score", 120)
        .Add("gameOver", true)
        .Add("text", "TIME'S \"UP\"\n");
    o.Add("best", std::vector<double>{0, 1000.5}).Add("unlocked", std::vector<bool>{true, false});
    EXPECT_EQ(o.str(),
              "{\"mode\":\"standard\",\"score\":120,\"gameOver\":true,"
              "\"text\":\"TIME'S \\\"UP\\\"\\n\",\"best\":[0,1000.5],\"unlocked\":[true,false]}");
}

TEST(InputScript, PointerLinesFormSwipesAndEndQuits) {
    engine::Input::Reset();
    int swipes = 0;
    glm::vec2 delta(0.0f);
    engine::Input::SubscribeSwipe([&](const engine::Finger& f) {
        ++swipes;
        delta = f.swipeDelta;
    });
    std::string error;
    auto script = InputScript::Parse(
        "0 press 100 200\n0 move 100 250\n0.1 release 100 300\n0.2 key Tab shift\n1 end\n", &error);
    ASSERT_TRUE(script) << error;
    EXPECT_TRUE(script->events()[3].shift);
    script->Feed(0.0, {0, 0});
    EXPECT_TRUE(engine::Input::GetPointerDown());
    // Press and move share time 0, so a single Feed applies both and the later line's position
    // stands.
    EXPECT_EQ(engine::Input::pointerPosition(), glm::vec2(100, 250));
    script->Feed(0.1, {0, 0});
    EXPECT_EQ(swipes, 1);
    // Window y grows downwards: from 200 to 300 gives 200 - 300 = -100.
    EXPECT_EQ(delta, glm::vec2(0, -100)) << "y up: a drag down the window is a downward swipe";
    EXPECT_FALSE(engine::Application::quitRequested);
    script->Feed(1.0, {0, 0});
    EXPECT_TRUE(engine::Application::quitRequested);
    engine::Application::quitRequested = false;
    engine::Input::Reset();

    for (const char* bad : {"1 press 10\n", "1 release x 2\n", "1 end now\n", "1 resume 2\n",
                            "1 key Tab ctrl\n", "1 move inf 0\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(InputScript::Parse(bad, nullptr));
    }
}

namespace {

// "pad" after a key name presses it as the pad's button for it: the device in use follows each
// line, a tap making it the pointer again.
TEST(InputScript, AKeyMarkedPadIsAPadPress) {
    engine::Input::Reset();
    std::string error;
    auto script =
        InputScript::Parse("0 key Left pad\n0.1 key Left\n0.2 key Up pad\n0.3 tap\n", &error);
    ASSERT_TRUE(script) << error;
    using engine::InputDevice;
    // Left comes first with the mark and then without it, so the mark and not the key decides the
    // device.
    const std::pair<double, InputDevice> steps[] = {{0.0, InputDevice::Gamepad},
                                                    {0.1, InputDevice::Keyboard},
                                                    {0.2, InputDevice::Gamepad},
                                                    {0.3, InputDevice::Pointer}};
    for (const auto& [time, device] : steps) {
        script->Feed(time, {0, 0});
        EXPECT_EQ(engine::Input::lastDevice(), device) << time;
    }
    EXPECT_FALSE(script->events()[0].shift);
    for (const char* bad : {"1 key Left pad shift\n", "1 key Left pads\n"})
        EXPECT_FALSE(InputScript::Parse(bad, nullptr)) << bad;
    engine::Input::Reset();
}

}  // namespace
