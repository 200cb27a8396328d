// The game-over screen's service parts and the game service's screens over it: the share card
// around a share, the unlock toast above the card, the tutorial card hidden, and the leaderboard
// and achievement screens with their tabs, rows and the three ways to close them, by pointer,
// keys and the back key, which the scene below never sees while a screen is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/input/Input.h"
#include "engine/ui/Font.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "services/GameServiceCatalogue.h"
#include "services/ServiceCallbacks.h"
#include "tests/board_test_support.h"
#include "ui/GameServiceScreens.h"
#include "ui/ServiceToast.h"
#include "ui/ShareUtils.h"

namespace {

using engine::NavAction;
using engine::UINavigation;

class ServiceScreensTest : public board_test::GameWithHudTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        engine::UINavigation::Reset();
        ServiceCallbacks::Clear();
        engine::World::Get().RegisterScene(0, [] {});
    }
    void TearDown() override {
        ServiceCallbacks::Clear();
        engine::UINavigation::Reset();
        BoardTest::TearDown();
    }
    // Ends the game and shows the game-over screen.
    void EndGame() {
        StartGame();
        board->gameOver = true;
        board->isStopped = true;
        board->ShowGameOverUi();
        Step(1);
    }
    // One frame as the loop runs it: the UI input pass with these actions, then the world.
    void Frame(std::initializer_list<NavAction> actions = {}) {
        engine::UISystem::Layout(540, 960);
        for (NavAction a : actions) UINavigation::Navigate(a);
        engine::UISystem::HandleInput();
        Step(1);
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
    }
    // A tap at a reference pixel (from the top-left) of a 540 x 960 window.
    void Tap(glm::vec2 p) {
        engine::UISystem::Layout(540, 960);
        engine::Input::BeginEvents();
        engine::Input::PointerPressed(p, 0.0);
        engine::UISystem::HandleInput();
        engine::Input::BeginEvents();
        engine::Input::PointerReleased(p, 0.05);
        engine::UISystem::HandleInput();
        Step(1);
        engine::Input::BeginEvents();
    }
    static std::vector<LeaderboardTable> Tables() {
        std::vector<LeaderboardTable> t(4);
        t[0].id = "a";
        t[0].top = {{900, "2026-12-20T10:00:00Z", false}, {300, "2026-12-24T10:00:00Z", true}};
        t[1].id = "b";
        return t;
    }
    GameServiceScreens screens;
};

TEST_F(ServiceScreensTest, LeaderboardsOpenOnTheCurrentModeAndSwitchTabs) {
    StartGame(SpawnControllerType::SURVIVAL);
    screens.ShowLeaderboards(Tables());
    ServiceScreen* screen = ServiceScreen::Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tabs.size(), 4u);
    EXPECT_EQ(screen->tab, 1);
    EXPECT_EQ(screen->rows, (std::vector<std::string>{"NO SCORES YET"}));
    screen->tabs[0]->Click();
    EXPECT_EQ(screen->rows,
              (std::vector<std::string>{"1 900 2026-12-20", "2 300 2026-12-24 newest"}));
    // A second screen replaces the first.
    screens.ShowAchievements({{"achievement_first_line_removed", "2026-12-01T09:00:00Z"},
                              {"achievement_new_level_reached", ""}});
    Step(1);
    ASSERT_NE(ServiceScreen::Open(), nullptr);
    EXPECT_EQ(ServiceScreen::Open()->rows,
              (std::vector<std::string>{"FIRST BURST 2026-12-01", "LEVEL UP LOCKED"}));
    int open = 0;
    for (const auto& o : engine::World::Get().objects())
        open += !o->destroyed() && o->GetComponent<ServiceScreen>() ? 1 : 0;
    EXPECT_EQ(open, 1);
}

TEST_F(ServiceScreensTest, TheWidestScoreStaysInItsColumn) {
    StartGame(SpawnControllerType::STANDARD);
    std::vector<LeaderboardTable> tables = Tables();
    tables[0].top = {{9223372036854775807LL, "2026-12-20T10:00:00Z", false},
                     {300, "2026-12-24T10:00:00Z", true}};
    screens.ShowLeaderboards(tables);
    ServiceScreen* screen = ServiceScreen::Open();
    ASSERT_NE(screen, nullptr);
    std::vector<float> sizes;
    for (int i = 0; i < screen->list->childCount(); ++i) {
        for (int j = 0; j < screen->list->GetChild(i)->childCount(); ++j) {
            engine::GameObject* cell = screen->list->GetChild(i)->GetChild(j);
            if (cell->name() != "Score") continue;
            const auto* text = cell->GetComponent<engine::UIText>();
            // The score's column is 150 reference pixels wide; the date starts after it.
            EXPECT_LE(text->PreferredWidth(), 150.5f) << text->text;
            sizes.push_back(text->fontSize);
        }
    }
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes[0], 28.0f);
    EXPECT_EQ(sizes[1], 28.0f);
}

// Capital height per unit of font size, from the glyph of H (its box holds the padding of the
// distance field round the outline).
float CapitalHeight() {
    const engine::Font& bold = engine::Font::Get(true);
    return (static_cast<float>(bold.Find('H').height) - 2.0f * engine::Font::kSdfPadding) /
           engine::Font::kBakePixels;
}

// Every text drawn on the open screen's card, as laid out for a window: its capitals at least 9
// pixels tall, its ink inside its box and the box inside the card; the rows' texts end above
// `limitY` (window pixels from the top). Gives the row titles (a row's "Title") in draw order.
std::vector<std::string> CheckCardTexts(const ServiceScreen* screen, float limitY) {
    const float capital = CapitalHeight();
    const auto* card = screen->card->GetComponent<engine::UIRect>();
    std::vector<std::string> titles;
    // The ink of each row's texts, by row: no two may overlap.
    struct Ink {
        const engine::GameObject* row;
        glm::vec2 min, max;
        std::string text;
    };
    std::vector<Ink> inks;
    for (const engine::UIDrawItem& item : engine::UISystem::drawList()) {
        if (!item.text) continue;
        const engine::GameObject* o = item.text->gameObject();
        bool onCard = false;
        for (const engine::GameObject* p = o; p; p = p->parent()) onCard |= p == screen->card;
        if (!onCard) continue;
        SCOPED_TRACE(item.text->text);
        EXPECT_GE(item.text->fontSize * item.pixelScale * capital, 9.0f);
        const float width =
            engine::Font::Get(item.text->bold).MeasureWidth(item.text->text, item.text->fontSize) *
            item.pixelScale;
        EXPECT_LE(width, item.size.x + 0.5f);
        for (const engine::GameObject* p = o->parent(); p; p = p->parent()) {
            if (p->name() != "Row") continue;
            float x = item.min.x + 0.5f * (item.size.x - width);
            if (item.text->align == engine::TextAlign::Left) x = item.min.x;
            if (item.text->align == engine::TextAlign::Right) x = item.min.x + item.size.x - width;
            inks.push_back(
                {p, {x, item.min.y}, {x + width, item.min.y + item.size.y}, item.text->text});
            break;
        }
        EXPECT_GE(item.min.x, card->screenMin.x);
        EXPECT_LE(item.min.x + item.size.x, card->screenMin.x + card->screenSize.x);
        if (o->parent() && o->parent()->name() == "Row") {
            EXPECT_LT(item.min.y + item.size.y, limitY);
            if (o->name() == "Title") {
                std::string title = item.text->text;
                std::replace(title.begin(), title.end(), '\n', ' ');
                titles.push_back(title);
            }
        }
    }
    for (std::size_t a = 0; a < inks.size(); ++a)
        for (std::size_t b = a + 1; b < inks.size(); ++b)
            if (inks[a].row == inks[b].row) {
                // Boxes that only touch (a title over its description) do not meet.
                constexpr float e = 0.5f;
                const bool meet =
                    inks[a].min.x + e < inks[b].max.x && inks[b].min.x + e < inks[a].max.x &&
                    inks[a].min.y + e < inks[b].max.y && inks[b].min.y + e < inks[a].max.y;
                EXPECT_FALSE(meet) << inks[a].text << " / " << inks[b].text;
            }
    const float k = engine::UISystem::ScaleFactor(engine::UISystem::windowSize().x,
                                                  engine::UISystem::windowSize().y);
    EXPECT_GE(card->screenMin.x, 12.0f * k - 0.5f);
    EXPECT_GE(card->screenMin.y, 12.0f * k - 0.5f);
    EXPECT_LE(card->screenMin.y + card->screenSize.y,
              static_cast<float>(engine::UISystem::windowSize().y) - 12.0f * k + 0.5f);
    return titles;
}

// Lays the open screen out for a window and waits for its card to come in (two seconds at most).
void ShowIn(ServiceScreen* screen, glm::ivec2 window, const std::function<void(int)>& step) {
    engine::UISystem::Layout(window.x, window.y);
    const auto* enter = screen->card->GetComponent<engine::Animator>();
    step(1);
    for (int i = 0; i < 120 && enter->playing(); ++i) step(1);
    engine::UISystem::Layout(window.x, window.y);
}

struct Window {
    glm::ivec2 size;
    int pages;  // of the achievements; 0: any number
};
const Window kWindows[] = {{{540, 960}, 1},  {{320, 480}, 0},   {{360, 640}, 0},
                           {{1366, 768}, 1}, {{1920, 1080}, 1}, {{1280, 720}, 0}};

// The achievements stay legible on every window (see CheckCardTexts), and rows that do not fit
// go on further pages, which together hold every achievement once, in order. A 540 x 960 window
// shows them all on one.
TEST_F(ServiceScreensTest, AchievementsStayLegibleOnSmallWindowsOverPages) {
    StartGame();
    std::vector<AchievementRow> rows;
    for (const std::string& id : AchievementIds()) rows.push_back({id, ""});
    rows[2].unlockedAt = "2026-12-24T10:00:00Z";
    std::vector<std::string> titles;
    for (const auto& info : AchievementCatalogue()) titles.emplace_back(info.title);
    ASSERT_GT(CapitalHeight(), 0.5f);
    for (const Window& w : kWindows) {
        SCOPED_TRACE(std::to_string(w.size.x) + " x " + std::to_string(w.size.y));
        screens.ShowAchievements(rows);
        ServiceScreen* screen = ServiceScreen::Open();
        ASSERT_NE(screen, nullptr);
        // The screen lays itself out again for the window it is shown in.
        ShowIn(screen, w.size, [this](int n) { Step(n); });
        if (w.pages) {
            EXPECT_EQ(screen->pages, w.pages);
        }
        std::vector<std::string> seen;
        for (int page = 0; page < screen->pages; ++page) {
            screen->ShowPage(page);
            engine::UISystem::Layout(w.size.x, w.size.y);
            // The rows end above the pager when it shows, else above CLOSE.
            const engine::GameObject* below =
                screen->pager->activeSelf() ? screen->pager : screen->closeButton->gameObject();
            const auto page_titles =
                CheckCardTexts(screen, below->GetComponent<engine::UIRect>()->screenMin.y);
            seen.insert(seen.end(), page_titles.begin(), page_titles.end());
        }
        EXPECT_EQ(seen, titles);
        screen->Close();
        Step(1);
    }
}

// The leaderboards too: every tab's full table, the tabs' captions and CLOSE stay legible and
// inside the card on every window, the table above CLOSE.
TEST_F(ServiceScreensTest, LeaderboardsStayLegibleOnSmallWindows) {
    StartGame();
    std::vector<LeaderboardTable> tables = Tables();
    tables[1].top.clear();
    for (int r = 0; r < 10; ++r)
        tables[1].top.push_back(
            {9000000 - 1000 * r, "2026-12-2" + std::to_string(r % 10) + "T10:00:00Z", r == 3});
    for (const Window& w : kWindows) {
        SCOPED_TRACE(std::to_string(w.size.x) + " x " + std::to_string(w.size.y));
        screens.ShowLeaderboards(tables);
        ServiceScreen* screen = ServiceScreen::Open();
        ASSERT_NE(screen, nullptr);
        ShowIn(screen, w.size, [this](int n) { Step(n); });
        for (int t = 0; t < static_cast<int>(screen->tabs.size()); ++t) {
            SCOPED_TRACE(t);
            screen->ShowTab(t);
            engine::UISystem::Layout(w.size.x, w.size.y);
            const float closeTop =
                screen->closeButton->gameObject()->GetComponent<engine::UIRect>()->screenMin.y;
            CheckCardTexts(screen, closeTop);
            EXPECT_EQ(screen->rows.size(), t == 1 ? 10u : t == 0 ? 2u : 1u);
        }
        screen->Close();
        Step(1);
    }
}

// The toast that tells a share's result from the game-over card is an opaque plate clear of the
// card's buttons on every window shape, its texts legible and inside it, a long path broken over
// lines rather than shrunk.
TEST_F(ServiceScreensTest, TheShareToastOverTheGameOverCardCoversNoButton) {
    EndGame();
    const std::string path = "/home/someone/Pictures/a-long-folder-name/quadrelle.png";
    for (const glm::ivec2 w : {glm::ivec2{540, 960}, glm::ivec2{320, 480}, glm::ivec2{1366, 768},
                               glm::ivec2{1920, 1080}, glm::ivec2{720, 1560}}) {
        SCOPED_TRACE(std::to_string(w.x) + " x " + std::to_string(w.y));
        // The toast takes its sizes from the window it is shown in.
        engine::UISystem::Layout(w.x, w.y);
        ShowServiceToast("SHARED", path);
        std::string detail;
        ASSERT_TRUE(ServiceToastShown(nullptr, &detail));
        EXPECT_EQ(detail, path);
        engine::GameObject* toast = nullptr;
        for (const auto& o : engine::World::Get().objects())
            if (!o->destroyed() && o->name() == "ServiceToast") toast = o.get();
        ASSERT_NE(toast, nullptr);
        const auto* plate = toast->GetComponent<engine::UIRect>();
        for (int i = 0; i < 120 && plate->alpha < 0.999f; ++i) Step(1);
        EXPECT_EQ(toast->GetComponent<engine::UIImage>()->color.a, 1.0f);
        engine::UISystem::Layout(w.x, w.y);
        for (const engine::UIDrawItem& item : engine::UISystem::drawList()) {
            if (!item.text || item.text->gameObject()->parent() != toast) continue;
            SCOPED_TRACE(item.text->text);
            EXPECT_GE(item.text->fontSize * item.pixelScale * CapitalHeight(), 9.0f);
            EXPECT_LE(engine::Font::Get(item.text->bold)
                              .MeasureWidth(item.text->text, item.text->fontSize) *
                          item.pixelScale,
                      item.size.x + 0.5f);
            EXPECT_GE(item.min.x, plate->screenMin.x);
            EXPECT_LE(item.min.y + item.size.y, plate->screenMin.y + plate->screenSize.y + 0.5f);
        }
        int buttons = 0;
        for (const auto& o : engine::World::Get().objects()) {
            if (o->destroyed() || !o->activeInHierarchy() || !o->GetComponent<engine::UIButton>())
                continue;
            ++buttons;
            const auto* r = o->GetComponent<engine::UIRect>();
            const bool meets = plate->screenMin.x < r->screenMin.x + r->screenSize.x &&
                               r->screenMin.x < plate->screenMin.x + plate->screenSize.x &&
                               plate->screenMin.y < r->screenMin.y + r->screenSize.y &&
                               r->screenMin.y < plate->screenMin.y + plate->screenSize.y;
            EXPECT_FALSE(meets) << o->name();
        }
        EXPECT_GE(buttons, 4);
    }
}

TEST_F(ServiceScreensTest, ClosesByButtonOutsideTapAndBackKeyButNotByATapOnTheCard) {
    EndGame();
    const int loads = engine::World::Get().loadCount();
    enum class Way { Button, Outside, Back, Keys };
    for (Way way : {Way::Button, Way::Outside, Way::Back, Way::Keys}) {
        SCOPED_TRACE(static_cast<int>(way));
        screens.ShowLeaderboards(Tables());
        Frame();
        ASSERT_NE(ServiceScreen::Open(), nullptr);
        // The card itself keeps the screen open.
        Tap({270, 700});
        ASSERT_NE(ServiceScreen::Open(), nullptr);
        switch (way) {
            case Way::Button:
                ServiceScreen::Open()->closeButton->Click();
                break;
            case Way::Outside:
                Tap({270, 930});
                break;
            case Way::Back:
                engine::Input::PressBack();
                Frame();
                break;
            case Way::Keys:
                // The card's scope is on top: its buttons take the focus, ending with CLOSE.
                Frame({NavAction::Previous});
                EXPECT_EQ(UINavigation::focused(), ServiceScreen::Open()->closeButton);
                Frame({NavAction::Press});
                break;
        }
        Frame();
        EXPECT_EQ(ServiceScreen::Open(), nullptr);
        // The game-over screen stayed: the back key that closed the screen did not reach it.
        ASSERT_EQ(engine::World::Get().loadCount(), loads);
        EXPECT_TRUE(hud->gameOverContainer->activeSelf());
    }
    // With no screen open, back on the game-over screen leads to the menu again, once the
    // screen takes input.
    for (int i = 0; i < 600 && hud->ResultsHeld(); ++i) Frame();
    engine::Input::PressBack();
    Frame();
    EXPECT_EQ(engine::World::Get().activeScene(), 0);
    EXPECT_EQ(engine::World::Get().loadCount(), loads + 1);
}

TEST_F(ServiceScreensTest, GameOverShowsTheUnlockToastAboveTheCardAndNoTutorial) {
    closeTutorial = false;
    StartGame();
    ASSERT_TRUE(hud->tutorialImage->activeSelf());
    hud->SetScore(1000);
    board->gameOver = true;
    board->ShowGameOverUi();
    Step(1);
    EXPECT_FALSE(hud->tutorialImage->activeSelf());
    engine::UISystem::Layout(540, 960);
    int cardAt = -1, toastAt = -1, i = 0;
    for (const auto& item : engine::UISystem::drawList()) {
        if (item.text && item.text == hud->gameOverScoreText) cardAt = i;
        if (item.text && item.text == hud->newLevelToastText) toastAt = i;
        ++i;
    }
    ASSERT_GE(cardAt, 0);
    EXPECT_GT(toastAt, cardAt);
}

TEST_F(ServiceScreensTest, ShareSwapsTheControlsForTheShareCardAroundTheCapture) {
    EndGame();
    hud->SetScore(1234);
    ShareUtils* share = hud->gameObject()->GetComponent<ShareUtils>();
    ASSERT_NE(share, nullptr);
    std::vector<bool> cardShown;
    share->screenShotStartEvent.push_back([&] {
        cardShown.push_back(hud->gameShareOverItems[0]->activeSelf());
        for (auto* o : hud->gameOverItems) EXPECT_FALSE(o->activeSelf());
    });
    hud->ShareClicked();
    EXPECT_EQ(share->score, 1234);
    EXPECT_EQ(hud->shareScoreText->text, "I just scored 1234 points at Quadrelle");
    EXPECT_EQ(cardShown, (std::vector<bool>{true}));
    Step(3);
    EXPECT_FALSE(hud->gameShareOverItems[0]->activeSelf());
    for (auto* o : hud->gameOverItems) EXPECT_TRUE(o->activeSelf());
    // Replay starts a new capture series.
    share->hasSavedPng = true;
    hud->ResetShare();
    EXPECT_FALSE(share->HasSavedPng());
}

}  // namespace

namespace {

// The first game's HOW TO PLAY card goes with a key press as with a tap.
TEST_F(ServiceScreensTest, TheTutorialCardGoesWithAKeyPress) {
    closeTutorial = false;
    StartGame();
    ASSERT_TRUE(hud->tutorialImage->activeSelf());
    Frame();
    Frame({NavAction::Press});
    EXPECT_FALSE(hud->tutorialImage->activeSelf());
}

}  // namespace
