/*
 * Draws the game service's leaderboards and achievements as a card over the current scene.
 * MakeScreen closes any open screen and lays down the shade and the card, the Show functions fill
 * the card, and AddCloseButton finishes it. The ServiceScreen component on the root holds the back
 * key, remembers the widgets and removes the whole screen on Close. ShowTab redraws the
 * leaderboard list in place from the tables kept on the component. What is drawn is also noted as
 * plain text in rows.
 */
#include "services/GameServiceScreens.h"

#include <cstdio>

#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "hud/UiFactory.h"
#include "services/GameServiceCatalogue.h"
#include "services/ServiceToast.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;

namespace {

// kSoftInk, kFaint and kGhost repeat this colour at lower opacity, so a new ink has to be entered
// in all four.
constexpr Color kInk{0.16f, 0.18f, 0.24f, 1.0f};
constexpr Color kSoftInk{0.16f, 0.18f, 0.24f, 0.62f};
constexpr Color kFaint{0.16f, 0.18f, 0.24f, 0.08f};
constexpr Color kGhost{0.16f, 0.18f, 0.24f, 0.12f};
constexpr Color kCard{0.98f, 0.98f, 0.97f, 1.0f};
constexpr Color kGold{1.0f, 0.84f, 0.36f, 1.0f};
constexpr Color kMint{0.34f, 0.78f, 0.62f, 1.0f};
// Above every screen of the scenes.
constexpr int kScreenOrder = 1000;
constexpr float kCardWidth = 480.0f;

// The screen now showing, or null. It is a plain reference without ownership: Awake sets it, and
// Close or OnDestroy clears it.
ServiceScreen* gOpen = nullptr;

// "2026-12-24T10:00:11Z" -> "2026-12-24".
std::string Day(const std::string& iso) { return iso.size() >= 10 ? iso.substr(0, 10) : iso; }

// The root of a screen: a shade that closes it when tapped, and the card above it.
ServiceScreen* MakeScreen(ServiceScreen::Kind kind, const char* title, float cardHeight,
                          GameObject** cardOut) {
    // Must come before the new root is made: afterwards gOpen would name the new screen, and the
    // old one would stay underneath.
    if (gOpen) gOpen->Close();
    GameObject* root = ui::Rect(nullptr, "ServiceScreen", ui::kStretch, {0, 0}, {0, 0});
    root->GetComponent<engine::UIRect>()->order = kScreenOrder;
    auto* screen = root->AddComponent<ServiceScreen>();
    screen->kind = kind;
    engine::UIImage* shade = ui::Panel(root, "Shade", ui::kStretch, {0, 0}, {0, 0},
                                       Color{0.04f, 0.05f, 0.09f, 0.72f});
    screen->outside = shade->gameObject()->AddComponent<engine::UIButton>();
    // The raw pointer holds because the button sits under the screen's own root.
    screen->outside->onClick = [screen] { screen->Close(); };
    // The card is the shade's sibling, so a tap on it is not a tap outside.
    GameObject* card =
        ui::Panel(root, "Card", ui::kCenter, {0, 0}, {kCardWidth, cardHeight}, kCard, 32)
            ->gameObject();
    ui::Text(card, "Title", ui::kTop, {0, -24}, {kCardWidth - 40, 50}, title, 38, kInk);
    // Keys and pads walk the card's buttons, over whatever screen lies below.
    card->AddComponent<engine::UIFocusScope>()->layer = kScreenOrder;
    auto* anim = card->AddComponent<engine::Animator>();
    engine::UIClip enter;
    enter.name = "enter";
    // The card rises 30 units into place within 0.18 seconds while it grows from 94 percent to
    // full size and fades in.
    enter.keys = {{0.0f, {0, -30}, {0.94f, 0.94f}, 0.0f}, {0.18f, {0, 0}, {1.0f, 1.0f}, 1.0f}};
    anim->AddClip(std::move(enter));
    anim->SetTrigger("enter");
    *cardOut = card;
    return screen;
}

// Last on the card, so that keys reach it after the card's own buttons.
void AddCloseButton(ServiceScreen* screen, GameObject* card) {
    screen->closeButton = ui::Button(card, "Close", ui::kBottom, {0, 24}, {300, 62}, "CLOSE", kInk,
                                     Color::White(), [screen] { screen->Close(); });
}

}  // namespace

// Null as soon as Close has run, even though the object itself lasts until the end of the frame.
ServiceScreen* ServiceScreen::Open() { return gOpen; }

void ServiceScreen::Awake() {
    gOpen = this;
    engine::Input::TakeBackKey(this);
}

void ServiceScreen::OnDestroy() {
    engine::Input::ReleaseBackKey(this);
    // A screen that was replaced is destroyed after its successor has taken gOpen, so it must
    // clear the pointer only if it is still its own.
    if (gOpen == this) gOpen = nullptr;
}

void ServiceScreen::Update() {
    if (engine::Input::GetBackKeyDownFor(this)) Close();
}

void ServiceScreen::Close() {
    // The back key stays taken until the object has gone at the end of the frame, so the scene
    // does not see the press that closed the screen.
    if (gOpen == this) gOpen = nullptr;
    GameObject::Destroy(gameObject());
}

void ServiceScreen::ShowTab(int index) {
    // An index without a table, or a call before the list exists, leaves the screen as it was.
    if (index < 0 || index >= static_cast<int>(tables.size()) || !list) return;
    tab = index;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const bool on = i == index;
        tabs[static_cast<std::size_t>(i)]->gameObject()->GetComponent<engine::UIImage>()->color =
            on ? kInk : kGhost;
        // Relies on the caption being the button's first child.
        GameObject* caption = tabs[static_cast<std::size_t>(i)]->gameObject()->GetChild(0);
        caption->GetComponent<engine::UIText>()->color = on ? Color::White() : kInk;
    }
    // Runs backwards so that the remaining indices stay valid even if a child leaves the list at
    // once.
    for (int i = list->childCount() - 1; i >= 0; --i) GameObject::Destroy(list->GetChild(i));
    rows.clear();

    const LeaderboardTable& table = tables[static_cast<std::size_t>(index)];
    if (table.top.empty()) {
        ui::Text(list, "Empty", ui::kTop, {0, -150}, {kCardWidth - 60, 34}, "NO SCORES YET", 26,
                 kSoftInk);
        engine::UIText* hint = ui::Text(list, "Hint", ui::kTop, {0, -192}, {kCardWidth - 60, 30},
                                        "Finish a game to set a score", 20, kSoftInk);
        hint->bold = false;
        rows.emplace_back("NO SCORES YET");
        return;
    }
    ui::Text(list, "Head", ui::kTop, {-160, 0}, {60, 26}, "#", 17, kSoftInk);
    ui::Text(list, "Head", ui::kTop, {-70, 0}, {150, 26}, "SCORE", 17, kSoftInk, TextAlign::Right);
    ui::Text(list, "Head", ui::kTop, {130, 0}, {150, 26}, "DATE", 17, kSoftInk, TextAlign::Right);
    constexpr float kRow = 47.0f;
    for (std::size_t r = 0; r < table.top.size(); ++r) {
        const LeaderboardRow& row = table.top[r];
        // Row 0 starts at -32 and row 9 at -455. With a band height of 42 the tenth row ends at
        // -497, just inside the 500 units of the list, so an eleventh would not fit.
        const float y = -32.0f - kRow * static_cast<float>(r);
        // The newest score is gold wherever it ranks. The others alternate between a faint band
        // and a fully transparent one.
        GameObject* band = ui::Panel(list, "Row", ui::kTop, {0, y}, {kCardWidth - 50, kRow - 5},
                                     row.newest ? kGold : (r % 2 == 0 ? kFaint : Color{0, 0, 0, 0}),
                                     14)
                               ->gameObject();
        band->GetComponent<engine::UIImage>()->raycastTarget = false;
        const std::string rank = std::to_string(r + 1);
        const std::string score = std::to_string(row.score);
        ui::Text(band, "Rank", ui::kCenter, {-160, 0}, {60, 30}, rank, 22, kSoftInk);
        engine::UIText* value = ui::Text(band, "Score", ui::kCenter, {-70, 0}, {150, 34}, score, 28,
                                         kInk, TextAlign::Right);
        // A long number (up to 19 digits) is drawn smaller rather than across the date.
        const float wide = value->PreferredWidth();
        // Scales the size by the excess: a number 210 wide at size 28 goes to 28 * 150 / 210 = 20.
        if (wide > 150.0f) value->fontSize *= 150.0f / wide;
        engine::UIText* date = ui::Text(band, "Date", ui::kCenter, {130, 0}, {150, 30},
                                        Day(row.at), 19, kSoftInk, TextAlign::Right);
        date->bold = false;
        // The tag spans x 20 to 84. The score column ends at 5, and the date is right-aligned in a
        // box from 55 to 205, so the tag covers only the left end of that box.
        if (row.newest) {
            GameObject* tag =
                ui::Panel(band, "Newest", ui::kCenter, {52, 0}, {64, 22}, kInk, 11)->gameObject();
            tag->GetComponent<engine::UIImage>()->raycastTarget = false;
            ui::Text(tag, "Caption", ui::kStretch, {0, 0}, {0, 0}, "NEWEST", 11, Color::White());
        }
        // For example "1 1200 2026-12-24 newest".
        rows.push_back(rank + " " + score + " " + Day(row.at) + (row.newest ? " newest" : ""));
    }
}

void GameServiceScreens::ShowLeaderboards(const std::vector<LeaderboardTable>& tables) {
    GameObject* card = nullptr;
    ServiceScreen* screen =
        MakeScreen(ServiceScreen::Kind::Leaderboards, "LEADERBOARDS", 760.0f, &card);
    // Kept on the screen because the tab buttons read the tables after this call has returned.
    screen->tables = tables;
    // One tab per mode, in the catalogue's order.
    const auto& catalogue = LeaderboardCatalogue();
    constexpr float kTabWidth = 106.0f, kGap = 5.0f;
    // The factor 1.5 centres exactly four tabs, at -166.5, -55.5, 55.5 and 166.5. Another number
    // of modes needs another factor.
    const float x0 = -1.5f * (kTabWidth + kGap);
    // Stops at the shorter of the two lists, so each tab has both a table and a title.
    for (int i = 0; i < static_cast<int>(tables.size()) && i < static_cast<int>(catalogue.size());
         ++i) {
        engine::UIButton* tab =
            ui::Button(card, "Tab", ui::kTop, {x0 + static_cast<float>(i) * (kTabWidth + kGap), -92},
                       {kTabWidth, 44}, catalogue[static_cast<std::size_t>(i)].title, kGhost, kInk,
                       [screen, i] { screen->ShowTab(i); });
        tab->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize = 15.0f;
        screen->tabs.push_back(tab);
    }
    screen->list = ui::Rect(card, "List", ui::kTop, {0, -156}, {kCardWidth, 500});
    const int mode = static_cast<int>(DataManager::Instance()->CurrentSpawnControllerType());
    // Opens on the mode now chosen in the game, or on the first tab if that mode has no table.
    // Tables, tabs and list must all be in place by now, since ShowTab uses them.
    screen->ShowTab(mode < static_cast<int>(tables.size()) ? mode : 0);
    AddCloseButton(screen, card);
}

void GameServiceScreens::ShowAchievements(const std::vector<AchievementRow>& rows) {
    int unlocked = 0;
    // An empty unlock time is what marks an achievement as locked.
    for (const auto& r : rows) unlocked += r.unlockedAt.empty() ? 0 : 1;
    GameObject* card = nullptr;
    ServiceScreen* screen =
        MakeScreen(ServiceScreen::Kind::Achievements, "ACHIEVEMENTS", 840.0f, &card);
    // Two ints of up to 11 characters, the 13 fixed ones and the terminator come to 36, so 48 is
    // enough.
    char summary[48];
    std::snprintf(summary, sizeof summary, "%d OF %d UNLOCKED", unlocked,
                  static_cast<int>(rows.size()));
    ui::Text(card, "Summary", ui::kTop, {0, -74}, {kCardWidth - 40, 26}, summary, 18, kSoftInk);

    constexpr float kRow = 56.0f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AchievementRow& row = rows[i];
        const char* title = row.id.c_str();
        const char* description = "";
        for (const auto& info : AchievementCatalogue()) {
            if (row.id == info.id) {
                title = info.title;
                description = info.description;
            }
        }
        const bool open = !row.unlockedAt.empty();
        // Row 10 starts at -672 and ends at -722, above the close button, whose top edge is at
        // -754. A twelfth row would end at -778 and run into it.
        const float y = -112.0f - kRow * static_cast<float>(i);
        GameObject* band = ui::Panel(card, "Row", ui::kTop, {0, y}, {kCardWidth - 40, kRow - 6},
                                     open ? Color{0.34f, 0.78f, 0.62f, 0.16f} : kFaint, 14)
                               ->gameObject();
        band->GetComponent<engine::UIImage>()->raycastTarget = false;
        ui::Panel(band, "Badge", ui::kCenter, {-196, 0}, {26, 26}, open ? kMint : kGhost, 13);
        const Color ink = open ? kInk : kSoftInk;
        ui::Text(band, "Title", ui::kCenter, {-40, 9}, {280, 24}, title, 19, ink, TextAlign::Left);
        engine::UIText* about = ui::Text(band, "About", ui::kCenter, {-40, -12}, {280, 20},
                                         description, 14, kSoftInk, TextAlign::Left);
        about->bold = false;
        const std::string state = open ? Day(row.unlockedAt) : "LOCKED";
        ui::Text(band, "State", ui::kCenter, {160, 0}, {110, 24}, state, open ? 15 : 14,
                 open ? kInk : kSoftInk, TextAlign::Right);
        screen->rows.push_back(std::string(title) + " " + state);
    }
    AddCloseButton(screen, card);
}

// Shows a toast only, so an open ServiceScreen is not closed by this call.
void GameServiceScreens::ShowSignedOut() {
    ShowServiceToast("NOT SIGNED IN", "The game service could not sign you in");
}
