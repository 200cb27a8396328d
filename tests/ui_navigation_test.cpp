// Focus navigation without a pointer: which button takes the focus as scopes open, cover each
// other and close, where the directions lead, what a press does, and the keys and script lines
// that drive it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "headless/InputScript.h"

namespace {

using engine::GameObject;
using engine::NavAction;
using engine::UIButton;
using engine::UINavigation;

struct Panel {
    GameObject* object = nullptr;
    std::vector<UIButton*> buttons;
};

class NavigationTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        UINavigation::Reset();
    }
    void TearDown() override {
        UINavigation::Reset();
        WorldTest::TearDown();
    }

    // A full-screen scope with buttons centred at the given reference pixels (from the centre).
    Panel MakePanel(const std::vector<glm::vec2>& centres, int layer = 0) {
        Panel panel;
        panel.object = GameObject::Create("panel");
        auto* rect = panel.object->AddComponent<engine::UIRect>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->size = {0, 0};
        panel.object->AddComponent<engine::UIFocusScope>()->layer = layer;
        for (const glm::vec2& c : centres) {
            GameObject* b = GameObject::Create("button", panel.object);
            auto* r = b->AddComponent<engine::UIRect>();
            r->anchoredPosition = c;
            r->size = {80, 40};
            b->AddComponent<engine::UIImage>()->cornerRadius = 20;
            auto* button = b->AddComponent<UIButton>();
            button->onClick = [this, button] { clicked.push_back(button); };
            panel.buttons.push_back(button);
        }
        return panel;
    }

    // One frame of the UI passes: draw, then the input pass with the given actions.
    void Frame(std::initializer_list<NavAction> actions = {}) {
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
        for (NavAction a : actions) UINavigation::Navigate(a);
        engine::UISystem::HandleInput();
        engine::UISystem::Layout(540, 960);
    }

    int RingsDrawn() const {
        int rings = 0;
        for (const auto& item : engine::UISystem::drawList())
            if (item.image && item.image->outline && item.image->color.a == 0.0f) ++rings;
        return rings;
    }

    std::vector<UIButton*> clicked;
};

// A column of three over a row of two: the directions go to the nearest button that way and
// stay put at an edge (Left from the column's foot finds the row's left end below it); Next and
// Previous walk creation order and wrap.
TEST_F(NavigationTest, DirectionsFindTheNearestButtonThatWayAndTabWraps) {
    Panel p = MakePanel({{0, 200}, {0, 100}, {0, 0}, {-100, -100}, {100, -100}});
    Frame();
    ASSERT_EQ(UINavigation::focused(), p.buttons[0]) << "the focus starts on the first button";
    struct Step {
        NavAction action;
        int expected;
    };
    const Step steps[] = {{NavAction::Up, 0},   {NavAction::Down, 1},    {NavAction::Down, 2},
                          {NavAction::Down, 3}, {NavAction::Right, 4},   {NavAction::Right, 4},
                          {NavAction::Up, 2},   {NavAction::Left, 3},    {NavAction::Next, 4},
                          {NavAction::Next, 0}, {NavAction::Previous, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.action));
        Frame({s.action});
        EXPECT_EQ(UINavigation::focused(), p.buttons[static_cast<std::size_t>(s.expected)]);
    }
    EXPECT_TRUE(clicked.empty());
    Frame({NavAction::Press});
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], p.buttons[4]);
}

// A dialog covers the panel: the focus moves into it, the panel's buttons are out of reach, and
// closing it gives the panel back the button it had. A panel switched off and on starts over.
TEST_F(NavigationTest, DialogsTakeTheFocusAndGiveItBack) {
    Panel panel = MakePanel({{0, 100}, {0, 0}, {0, -100}});
    Frame({NavAction::Down, NavAction::Down});
    ASSERT_EQ(UINavigation::focused(), panel.buttons[2]);

    Panel dialog = MakePanel({{-60, 0}, {60, 0}}, 10);
    Frame();
    EXPECT_EQ(UINavigation::focused(), dialog.buttons[0]);
    Frame({NavAction::Down, NavAction::Next, NavAction::Next});
    EXPECT_EQ(UINavigation::focused(), dialog.buttons[0]) << "only the dialog's buttons count";

    dialog.object->SetActive(false);
    Frame();
    EXPECT_EQ(UINavigation::focused(), panel.buttons[2]);

    panel.object->SetActive(false);
    Frame();
    EXPECT_EQ(UINavigation::focused(), nullptr);
    panel.object->SetActive(true);
    Frame();
    EXPECT_EQ(UINavigation::focused(), panel.buttons[0]);

    // Buttons that are hidden or not interactable are skipped.
    panel.buttons[1]->gameObject()->SetActive(false);
    panel.buttons[2]->interactable = false;
    Frame({NavAction::Down});
    EXPECT_EQ(UINavigation::focused(), panel.buttons[0]);
}

// The ring shows once a key is used and goes with the next pointer press; without any scope the
// actions do nothing, and Back is the back key either way.
TEST_F(NavigationTest, RingShowsAfterAKeyAndNothingWithoutAScope) {
    Panel panel = MakePanel({{0, 0}});
    Frame();
    EXPECT_EQ(RingsDrawn(), 0);
    Frame({NavAction::Down});
    EXPECT_EQ(RingsDrawn(), 2) << "a light ring inside a dark one";
    engine::Input::BeginEvents();
    engine::Input::PointerPressed({5, 5}, 0.0);
    engine::UISystem::HandleInput();
    engine::UISystem::Layout(540, 960);
    EXPECT_EQ(RingsDrawn(), 0);

    panel.object->SetActive(false);
    Frame({NavAction::Press, NavAction::Next});
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(RingsDrawn(), 0);
    engine::Input::BeginEvents();
    UINavigation::Navigate(NavAction::Back);
    EXPECT_TRUE(engine::Input::GetBackKeyDown());
}

// Tab walks the buttons forward and Shift+Tab back, wrapping at either end, whether the key comes
// from the keyboard mapping or from a script line.
TEST_F(NavigationTest, TabAndShiftTabWalkTheButtonsBothWays) {
    Panel p = MakePanel({{0, 100}, {0, 0}, {0, -100}});
    Frame();
    ASSERT_EQ(UINavigation::focused(), p.buttons[0]);
    struct Press {
        const char* scriptLine;
        bool shift;
        int expected;
    };
    const Press presses[] = {{"0 key Tab\n", false, 1},      {"0 key Tab\n", false, 2},
                             {"0 key Tab shift\n", true, 1}, {"0 key Tab shift\n", true, 0},
                             {"0 key Tab shift\n", true, 2}, {"0 key Tab\n", false, 0}};
    for (bool scripted : {false, true}) {
        for (const Press& k : presses) {
            SCOPED_TRACE(testing::Message() << k.scriptLine << (scripted ? "scripted" : "key"));
            engine::Input::BeginEvents();
            if (scripted) {
                auto script = InputScript::Parse(k.scriptLine, nullptr);
                ASSERT_TRUE(script);
                script->Feed(0.0, {0, 0});
            } else {
                engine::PressKey(engine::Key::Tab, k.shift);
            }
            engine::UISystem::HandleInput();
            engine::UISystem::Layout(540, 960);
            EXPECT_EQ(UINavigation::focused(), p.buttons[static_cast<std::size_t>(k.expected)]);
        }
    }
    EXPECT_TRUE(clicked.empty());
}

// Keys reach the navigation and the swipes the game reads from one mapping, and scripts name
// them by the platform's key names.
TEST_F(NavigationTest, KeysAndScriptLinesGoThroughOneMapping) {
    Panel panel = MakePanel({{0, 50}, {0, -50}});
    Frame();
    int swipes = 0;
    engine::Input::SubscribeSwipe([&](const engine::Finger&) { ++swipes; });

    std::string error;
    auto script = InputScript::Parse(
        "0 key Down\n0 key space\n1 key Escape\n2 tap 270 480\n3 key Tab\n", &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 5u);
    EXPECT_EQ(script->events()[1].key, engine::Key::Space);
    ASSERT_TRUE(script->events()[3].point);
    EXPECT_EQ(*script->events()[3].point, glm::vec2(270, 480));

    engine::Input::BeginEvents();
    script->Feed(0.0, {0, 0});
    engine::UISystem::HandleInput();
    EXPECT_EQ(swipes, 2) << "Down and Space (a drop) are swipes for the game too";
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], panel.buttons[1]);

    engine::Input::BeginEvents();
    script->Feed(1.0, {0, 0});
    EXPECT_TRUE(engine::Input::GetBackKeyDown());

    // The tap lands on the first button, at the window's centre plus 50 reference pixels up.
    engine::UISystem::Layout(540, 960);
    engine::Input::BeginEvents();
    auto tap = InputScript::Parse("0 tap 270 430\n", nullptr);
    ASSERT_TRUE(tap);
    tap->Feed(0.0, {0, 0});
    engine::UISystem::HandleInput();
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[1], panel.buttons[0]);

    for (const char* bad : {"1 key\n", "1 key F13\n", "1 key Up Down\n", "1 tap 10\n",
                            "1 tap 10 x\n", "1 tap 1 2 3\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(InputScript::Parse(bad, nullptr));
    }
}

}  // namespace
