#include "ui/GameServiceScreens.h"

#include <algorithm>
#include <cstdio>

#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Font.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISystem.h"
#include "services/GameServiceCatalogue.h"
#include "ui/Palette.h"
#include "ui/ServiceToast.h"
#include "ui/UiFactory.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;

namespace {

constexpr Color kGold{1.0f, 0.84f, 0.36f, 1.0f};
constexpr Color kMint{0.34f, 0.78f, 0.62f, 1.0f};
// Above every screen of the scenes.
constexpr int kScreenOrder = 1000;
constexpr float kCardWidth = 480.0f;
// The room kept between a card and the window's edges, in reference pixels.
constexpr float kEdgeRoom = 12.0f;
// An achievement's description at the reference size; its other texts follow its scale.
constexpr float kAboutSize = 15.0f;

ServiceScreen* gOpen = nullptr;

// "2026-12-24T10:00:11Z" -> "2026-12-24".
std::string Day(const std::string& iso) {
    return iso.size() >= 10 ? iso.substr(0, 10) : iso;
}

const AchievementInfo* InfoFor(const std::string& id) {
    for (const auto& info : AchievementCatalogue())
        if (id == info.id) return &info;
    return nullptr;
}

// Breaks text into lines no wider than `width` at `size`, at spaces (a word longer than the
// line stands alone on its own); counts them.
std::string Wrap(const engine::Font& font, const std::string& text, float size, float width,
                 int* lines) {
    std::string out, line;
    *lines = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t space = text.find(' ', i);
        const std::string word = text.substr(i, space == std::string::npos ? space : space - i);
        i = space == std::string::npos ? text.size() : space + 1;
        const std::string wider = line.empty() ? word : line + " " + word;
        if (!line.empty() && font.MeasureLine(wider, size) > width) {
            out += line + "\n";
            ++*lines;
            line = word;
        } else {
            line = wider;
        }
    }
    return out + line;
}

// The root of a screen: a shade that closes it when tapped, and the card above it.
ServiceScreen* MakeScreen(ServiceScreen::Kind kind, const char* title, float cardHeight,
                          GameObject** cardOut) {
    if (gOpen) gOpen->Close();
    GameObject* root = ui::Rect(nullptr, "ServiceScreen", ui::kStretch, {0, 0}, {0, 0});
    root->GetComponent<engine::UIRect>()->order = kScreenOrder;
    auto* screen = root->AddComponent<ServiceScreen>();
    screen->kind = kind;
    engine::UIImage* shade =
        ui::Panel(root, "Shade", ui::kStretch, {0, 0}, {0, 0}, Color{0.04f, 0.05f, 0.09f, 0.72f});
    screen->outside = shade->gameObject()->AddComponent<engine::UIButton>();
    screen->outside->onClick = [screen] { screen->Close(); };
    // The card is the shade's sibling, so a tap on it is not a tap outside.
    GameObject* card =
        ui::Panel(root, "Card", ui::kCenter, {0, 0}, {kCardWidth, cardHeight}, ui::kListCard, 32)
            ->gameObject();
    ui::Text(card, "Title", ui::kTop, {0, -24}, {kCardWidth - 40, 50}, title, 38, ui::kInk);
    // Keys and pads walk the card's buttons, over whatever screen lies below.
    card->AddComponent<engine::UIFocusScope>()->layer = kScreenOrder;
    auto* anim = card->AddComponent<engine::Animator>();
    engine::UIClip enter;
    enter.name = "enter";
    enter.keys = {{0.0f, {0, -30}, {0.94f, 0.94f}, 0.0f}, {0.18f, {0, 0}, {1.0f, 1.0f}, 1.0f}};
    anim->AddClip(std::move(enter));
    anim->SetTrigger("enter");
    *cardOut = card;
    return screen;
}

// Last on the card, so that keys reach it after the card's own buttons.
void AddCloseButton(ServiceScreen* screen, GameObject* card) {
    screen->closeButton = ui::Button(card, "Close", ui::kBottom, {0, 24}, {300, 62}, "CLOSE",
                                     ui::kInk, Color::White(), [screen] { screen->Close(); });
}

}  // namespace

ServiceScreen* ServiceScreen::Open() {
    return gOpen;
}

void ServiceScreen::Awake() {
    gOpen = this;
    engine::Input::TakeBackKey(this);
}

void ServiceScreen::OnDestroy() {
    engine::Input::ReleaseBackKey(this);
    if (gOpen == this) gOpen = nullptr;
}

void ServiceScreen::Update() {
    if (engine::Input::GetBackKeyDownFor(this)) {
        Close();
        return;
    }
    // A window resized under a screen takes another type scale, or another card width.
    const glm::ivec2 window = engine::UISystem::windowSize();
    if (window.x > 0 && window.y > 0 && window != laidOutFor_ &&
        (TypeScaleFor(window.x, window.y) != typeScale_ || typeScale_ > 1.0f)) {
        if (kind == Kind::Achievements)
            LayOutAchievements();
        else
            LayOutLeaderboards();
    }
}

void ServiceScreen::Close() {
    // The back key stays taken until the object has gone at the end of the frame, so the scene
    // does not see the press that closed the screen.
    if (gOpen == this) gOpen = nullptr;
    GameObject::Destroy(gameObject());
}

void HiddenUnderServiceScreen::Update() {
    auto* rect = gameObject()->GetComponent<engine::UIRect>();
    if (!rect) return;
    // The alpha it has when shown is the one it had before the first screen hid it.
    if (ServiceScreen::Open() || (alsoWhile && alsoWhile())) {
        if (shownAlpha_ < 0.0f) shownAlpha_ = rect->alpha;
        rect->alpha = 0.0f;
    } else if (shownAlpha_ >= 0.0f) {
        rect->alpha = shownAlpha_;
        shownAlpha_ = -1.0f;
    }
}

float ServiceScreen::TypeScaleFor(int w, int h) {
    if (w <= 0 || h <= 0) return 1.0f;
    const float k = engine::UISystem::ScaleFactor(w, h);
    return std::max(1.0f, kMinDescriptionPixels / (kAboutSize * k));
}

// The summary and the list are remade for the window's type scale; the pager (shown when the
// rows need more than one page) and CLOSE keep their objects and take the new sizes.
void ServiceScreen::LayOutAchievements() {
    if (!card) return;
    glm::ivec2 window = engine::UISystem::windowSize();
    if (window.x <= 0 || window.y <= 0) window = {540, 960};
    laidOutFor_ = window;
    const float t = TypeScaleFor(window.x, window.y);
    typeScale_ = t;
    const float k = engine::UISystem::ScaleFactor(window.x, window.y);
    const glm::vec2 canvas = glm::vec2(window) / k;

    for (const char* part : {"Summary", "List"})
        for (int i = card->childCount() - 1; i >= 0; --i)
            if (card->GetChild(i)->name() == part) GameObject::Destroy(card->GetChild(i));
    list = nullptr;

    // Wider type takes a wider card, as far as the window has room.
    const float width =
        t > 1.0f ? std::min(canvas.x - 2.0f * kEdgeRoom, (kCardWidth + 40.0f) * t) : kCardWidth;
    const float rowWidth = width - 40.0f;
    int unlocked = 0;
    for (const auto& r : achievements) unlocked += r.unlockedAt.empty() ? 0 : 1;
    char summary[48];
    std::snprintf(summary, sizeof summary, "%d OF %d UNLOCKED", unlocked,
                  static_cast<int>(achievements.size()));
    const float summarySize = 18.0f * t;
    ui::Text(card, "Summary", ui::kTop, {0, -74}, {width - 40, summarySize * 1.4f}, summary,
             summarySize, ui::kListSoftInk);
    const float listTop = 74.0f + summarySize * 1.4f + 12.0f;

    // Each row: a badge, the title and under it the description, wrapped to the text column,
    // and the state at the right.
    const float pad = 4.5f * t, badge = 26.0f * t, gap = 14.0f * t;
    const float titleSize = 19.0f * t, aboutSize = kAboutSize * t, stateSize = 15.0f * t;
    const engine::Font& bold = engine::Font::Get(true);
    const engine::Font& regular = engine::Font::Get(false);
    float stateWidth = bold.MeasureLine("LOCKED", stateSize);
    for (const auto& r : achievements)
        if (!r.unlockedAt.empty())
            stateWidth = std::max(stateWidth, bold.MeasureLine(Day(r.unlockedAt), stateSize));
    const float textLeft = pad + badge + gap;
    const float textWidth = rowWidth - textLeft - gap - stateWidth - pad;
    struct Laid {
        std::string title, about;
        int titleLines, aboutLines;
        float height;
    };
    std::vector<Laid> laid;
    for (const AchievementRow& row : achievements) {
        const AchievementInfo* info = InfoFor(row.id);
        Laid l;
        l.title = Wrap(bold, info ? info->title : row.id, titleSize, textWidth, &l.titleLines);
        l.about = Wrap(regular, info ? info->description : "", aboutSize, textWidth, &l.aboutLines);
        l.height = 2.0f * pad + bold.LineHeight(titleSize) * static_cast<float>(l.titleLines) +
                   regular.LineHeight(aboutSize) * static_cast<float>(l.aboutLines);
        laid.push_back(std::move(l));
    }

    // Rows fill the room between the summary and CLOSE; with more than one page a pager takes a
    // line above CLOSE.
    constexpr float kRowGap = 5.0f, kFooter = 24.0f + 62.0f + 16.0f;
    const float pagerHeight = 44.0f * std::min(t, 1.3f) + 12.0f;
    // The canvas is at least 960 tall: the card may grow to the room it keeps from the edges.
    const float tallest = engine::UISystem::kReferenceHeight - 2.0f * kEdgeRoom;
    float total = 0.0f;
    for (const Laid& l : laid) total += l.height + kRowGap;
    const float cardHeight = std::min(tallest, std::max(840.0f, listTop + total + kFooter));
    auto* cardRect = card->GetComponent<engine::UIRect>();
    cardRect->size = {width, cardHeight};
    const auto paginate = [&](float room) {
        pageStarts = {0};
        float used = 0.0f;
        for (std::size_t i = 0; i < laid.size(); ++i) {
            const float h = laid[i].height + kRowGap;
            if (used > 0.0f && used + h > room) {
                pageStarts.push_back(static_cast<int>(i));
                used = 0.0f;
            }
            used += h;
        }
    };
    paginate(cardHeight - listTop - kFooter);
    if (pageStarts.size() > 1) {
        const float room = cardHeight - listTop - kFooter - pagerHeight;
        paginate(room);
        // As many pages, each as full as the others: no last page of one row.
        const std::size_t count = pageStarts.size();
        for (float even = total / static_cast<float>(count); even < room; even += 8.0f) {
            paginate(even);
            if (pageStarts.size() <= count) break;
        }
        if (pageStarts.size() > count) paginate(room);
    }
    pages = static_cast<int>(pageStarts.size());

    list = ui::Rect(card, "List", ui::kTop, {0, -listTop}, {width, cardHeight - listTop});
    for (std::size_t i = 0; i < laid.size(); ++i) {
        const AchievementRow& row = achievements[i];
        const Laid& l = laid[i];
        const bool open = !row.unlockedAt.empty();
        GameObject* band = ui::Panel(list, "Row", ui::kTop, {0, 0}, {rowWidth, l.height},
                                     open ? Color{0.34f, 0.78f, 0.62f, 0.16f} : ui::kFaint, 14 * t)
                               ->gameObject();
        band->GetComponent<engine::UIImage>()->raycastTarget = false;
        ui::Panel(band, "Badge", ui::kTopLeft, {pad, -(l.height - badge) * 0.5f}, {badge, badge},
                  open ? kMint : ui::kQuietFill, badge * 0.5f);
        const Color ink = open ? ui::kInk : ui::kListSoftInk;
        const float titleHeight = bold.LineHeight(titleSize) * static_cast<float>(l.titleLines);
        ui::Text(band, "Title", ui::kTopLeft, {textLeft, -pad}, {textWidth, titleHeight}, l.title,
                 titleSize, ink, TextAlign::Left);
        engine::UIText* about =
            ui::Text(band, "About", ui::kTopLeft, {textLeft, -pad - titleHeight},
                     {textWidth, regular.LineHeight(aboutSize) * static_cast<float>(l.aboutLines)},
                     l.about, aboutSize, ui::kListSoftInk, TextAlign::Left);
        about->bold = false;
        const std::string state = open ? Day(row.unlockedAt) : "LOCKED";
        ui::Text(band, "State", ui::kTopRight, {-pad, -(l.height - stateSize * 1.6f) * 0.5f},
                 {stateWidth + 2.0f, stateSize * 1.6f}, state, stateSize,
                 open ? ui::kInk : ui::kListSoftInk, TextAlign::Right);
    }
    // The pager and CLOSE keep their objects (and the focus); their sizes follow the type.
    const float captionSize = std::max(20.0f, kMinDescriptionPixels / k);
    if (pager) {
        pager->SetActive(pages > 1);
        auto* rect = pager->GetComponent<engine::UIRect>();
        rect->anchoredPosition = {0, kFooter};
        rect->size = {width - 40.0f, pagerHeight - 12.0f};
        for (int i = 0; i < pager->childCount(); ++i) {
            GameObject* part = pager->GetChild(i);
            if (auto* text = part->GetComponent<engine::UIText>()) text->fontSize = captionSize;
            if (!part->GetComponent<engine::UIButton>()) continue;
            part->GetComponent<engine::UIRect>()->size = {std::max(130.0f, captionSize * 6.0f),
                                                          rect->size.y};
            part->GetComponent<engine::UIImage>()->cornerRadius = rect->size.y * 0.5f;
            part->GetChild(0)->GetComponent<engine::UIText>()->fontSize = captionSize;
        }
    }
    if (closeButton) {
        closeButton->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize =
            std::max(26.0f, kMinDescriptionPixels / k);
    }
    ShowPage(std::min(page, pages - 1));
}

void ServiceScreen::ShowPage(int index) {
    if (!list || index < 0 || index >= pages) return;
    page = index;
    const int first = pageStarts[static_cast<std::size_t>(index)];
    const int end =
        index + 1 < pages ? pageStarts[static_cast<std::size_t>(index) + 1] : list->childCount();
    float y = 0.0f;
    for (int i = 0; i < list->childCount(); ++i) {
        GameObject* band = list->GetChild(i);
        const bool shown = i >= first && i < end;
        band->SetActive(shown);
        if (!shown) continue;
        auto* rect = band->GetComponent<engine::UIRect>();
        rect->anchoredPosition = {0, -y};
        y += rect->size.y + 5.0f;
    }
    if (pageText) pageText->text = std::to_string(index + 1) + " OF " + std::to_string(pages);
}

void ServiceScreen::ShowTab(int index) {
    if (index < 0 || index >= static_cast<int>(tables.size()) || !list) return;
    tab = index;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const bool on = i == index;
        tabs[static_cast<std::size_t>(i)]->gameObject()->GetComponent<engine::UIImage>()->color =
            on ? ui::kInk : ui::kQuietFill;
        GameObject* caption = tabs[static_cast<std::size_t>(i)]->gameObject()->GetChild(0);
        caption->GetComponent<engine::UIText>()->color = on ? Color::White() : ui::kInk;
    }
    for (int i = list->childCount() - 1; i >= 0; --i) GameObject::Destroy(list->GetChild(i));
    rows.clear();

    const LeaderboardTable& table = tables[static_cast<std::size_t>(index)];
    // Sizes at least the floor the window's scale asks for; the columns share the row's width.
    const auto sized = [this](float size) { return std::max(size, textFloor_); };
    const float rowWidth = cardWidth_ - 50.0f;
    if (table.top.empty()) {
        ui::Text(list, "Empty", ui::kTop, {0, -150}, {rowWidth, sized(26) * 1.3f}, "NO SCORES YET",
                 sized(26), ui::kListSoftInk);
        engine::UIText* hint = ui::Text(
            list, "Hint", ui::kTop, {0, -150 - sized(26) * 1.3f - 8}, {rowWidth, sized(20) * 1.5f},
            "Finish a game to set a score", sized(20), ui::kListSoftInk);
        hint->bold = false;
        rows.emplace_back("NO SCORES YET");
        return;
    }
    const float rankX = -0.37f * rowWidth, scoreX = -0.16f * rowWidth, dateX = 0.3f * rowWidth;
    const float rankW = 0.14f * rowWidth, column = 0.35f * rowWidth;
    const float head = sized(17) * 1.5f;
    ui::Text(list, "Head", ui::kTop, {rankX, 0}, {rankW, head}, "#", sized(17), ui::kListSoftInk);
    ui::Text(list, "Head", ui::kTop, {scoreX, 0}, {column, head}, "SCORE", sized(17),
             ui::kListSoftInk, TextAlign::Right);
    ui::Text(list, "Head", ui::kTop, {dateX, 0}, {column, head}, "DATE", sized(17),
             ui::kListSoftInk, TextAlign::Right);
    const float rowHeight = std::max(47.0f, sized(28) * 1.3f + 6.0f);
    // The NEWEST tag goes in the gap between the score's column and the date, when it fits
    // there; else the gold row alone marks the newest best.
    const engine::Font& bold = engine::Font::Get(true);
    const engine::Font& regular = engine::Font::Get(false);
    const float tagSize = sized(12);
    const float tagWidth = bold.MeasureLine("NEWEST", tagSize) + 14.0f;
    const float gapFrom = scoreX + 0.5f * column + 6.0f;
    const float gapTo = dateX + 0.5f * column - regular.MeasureLine("2026-12-24", sized(19)) - 6.0f;
    const bool tagFits = tagWidth <= gapTo - gapFrom;
    for (std::size_t r = 0; r < table.top.size(); ++r) {
        const LeaderboardRow& row = table.top[r];
        const float y = -(head + 6.0f) - rowHeight * static_cast<float>(r);
        GameObject* band =
            ui::Panel(list, "Row", ui::kTop, {0, y}, {rowWidth, rowHeight - 5},
                      row.newest ? kGold : (r % 2 == 0 ? ui::kFaint : Color{0, 0, 0, 0}), 14)
                ->gameObject();
        band->GetComponent<engine::UIImage>()->raycastTarget = false;
        const std::string rank = std::to_string(r + 1);
        const std::string score = std::to_string(row.score);
        ui::Text(band, "Rank", ui::kCenter, {rankX, 0}, {rankW, rowHeight - 10}, rank, sized(22),
                 ui::kListSoftInk);
        engine::UIText* value =
            ui::Text(band, "Score", ui::kCenter, {scoreX, 0}, {column, rowHeight - 10}, score,
                     sized(28), ui::kInk, TextAlign::Right);
        // A long number (up to 19 digits) is drawn smaller rather than across the date.
        const float wide = value->PreferredWidth();
        if (wide > column) value->fontSize *= column / wide;
        engine::UIText* date =
            ui::Text(band, "Date", ui::kCenter, {dateX, 0}, {column, rowHeight - 10}, Day(row.at),
                     sized(19), ui::kListSoftInk, TextAlign::Right);
        date->bold = false;
        if (row.newest && tagFits) {
            const float tagHeight = tagSize * 1.8f;
            GameObject* tag = ui::Panel(band, "Newest", ui::kCenter, {0.5f * (gapFrom + gapTo), 0},
                                        {tagWidth, tagHeight}, ui::kInk, tagHeight * 0.5f)
                                  ->gameObject();
            tag->GetComponent<engine::UIImage>()->raycastTarget = false;
            ui::Text(tag, "Caption", ui::kStretch, {0, 0}, {0, 0}, "NEWEST", tagSize,
                     Color::White());
        }
        rows.push_back(rank + " " + score + " " + Day(row.at) + (row.newest ? " newest" : ""));
    }
}

// The tabs and the list for the window's scale: at the reference sizes one row of four tabs on
// a 480 card; on a small window larger type on a wider card, the tabs two by two when four do
// not fit across.
void ServiceScreen::LayOutLeaderboards() {
    if (!card || !list) return;
    glm::ivec2 window = engine::UISystem::windowSize();
    if (window.x <= 0 || window.y <= 0) window = {540, 960};
    laidOutFor_ = window;
    const float k = engine::UISystem::ScaleFactor(window.x, window.y);
    const float canvasWidth = static_cast<float>(window.x) / k;
    textFloor_ = kMinDescriptionPixels / k;
    typeScale_ = TypeScaleFor(window.x, window.y);
    cardWidth_ = std::clamp(kCardWidth * textFloor_ / 15.0f, kCardWidth,
                            std::max(kCardWidth, canvasWidth - 2.0f * kEdgeRoom));
    const float caption = std::max(15.0f, textFloor_);
    const engine::Font& bold = engine::Font::Get(true);
    float widest = 0.0f;
    for (const engine::UIButton* t : tabs)
        widest = std::max(
            widest,
            bold.MeasureLine(t->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->text,
                             caption));
    constexpr float kGap = 5.0f, kTabHeight = 44.0f;
    const float inner = cardWidth_ - 40.0f;
    const int perRow = (inner - 3.0f * kGap) / 4.0f >= widest + 16.0f ? 4 : 2;
    const float tabWidth =
        (inner - static_cast<float>(perRow - 1) * kGap) / static_cast<float>(perRow);
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        auto* rect =
            tabs[static_cast<std::size_t>(i)]->gameObject()->GetComponent<engine::UIRect>();
        const int column = i % perRow, line = i / perRow;
        rect->anchoredPosition = {
            -0.5f * inner + tabWidth * 0.5f + static_cast<float>(column) * (tabWidth + kGap),
            -92.0f - static_cast<float>(line) * (kTabHeight + kGap)};
        rect->size = {tabWidth, kTabHeight};
        tabs[static_cast<std::size_t>(i)]
            ->gameObject()
            ->GetChild(0)
            ->GetComponent<engine::UIText>()
            ->fontSize = caption;
    }
    const int lines = (static_cast<int>(tabs.size()) + perRow - 1) / perRow;
    const float listTop = 156.0f + static_cast<float>(lines - 1) * (kTabHeight + kGap);
    auto* listRect = list->GetComponent<engine::UIRect>();
    listRect->anchoredPosition = {0, -listTop};
    listRect->size = {cardWidth_, 500};
    // Room for a full table (ten rows, as ShowTab lays them out) above CLOSE.
    const float floor = textFloor_;
    const float head = std::max(17.0f, floor) * 1.5f + 6.0f;
    const float rowHeight = std::max(47.0f, std::max(28.0f, floor) * 1.3f + 6.0f);
    const float needed = listTop + head + 10.0f * rowHeight + 24.0f + 62.0f + 16.0f;
    card->GetComponent<engine::UIRect>()->size = {
        cardWidth_, std::min(engine::UISystem::kReferenceHeight - 2.0f * kEdgeRoom,
                             std::max(760.0f + listTop - 156.0f, needed))};
    if (closeButton)
        closeButton->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize =
            std::max(26.0f, textFloor_);
    ShowTab(tab);
}

void GameServiceScreens::ShowLeaderboards(const std::vector<LeaderboardTable>& tables) {
    GameObject* card = nullptr;
    ServiceScreen* screen =
        MakeScreen(ServiceScreen::Kind::Leaderboards, "LEADERBOARDS", 760.0f, &card);
    screen->tables = tables;
    // One tab per mode, in the catalogue's order.
    const auto& catalogue = LeaderboardCatalogue();
    constexpr float kTabWidth = 106.0f, kGap = 5.0f;
    const float x0 = -0.5f * static_cast<float>(catalogue.size() - 1) * (kTabWidth + kGap);
    for (int i = 0; i < static_cast<int>(tables.size()) && i < static_cast<int>(catalogue.size());
         ++i) {
        engine::UIButton* tab = ui::Button(
            card, "Tab", ui::kTop, {x0 + static_cast<float>(i) * (kTabWidth + kGap), -92},
            {kTabWidth, 44}, catalogue[static_cast<std::size_t>(i)].title, ui::kQuietFill, ui::kInk,
            [screen, i] { screen->ShowTab(i); });
        tab->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize = 15.0f;
        screen->tabs.push_back(tab);
    }
    screen->list = ui::Rect(card, "List", ui::kTop, {0, -156}, {kCardWidth, 500});
    screen->card = card;
    const int mode = static_cast<int>(DataManager::Instance()->CurrentSpawnControllerType());
    screen->tab = mode < static_cast<int>(tables.size()) ? mode : 0;
    AddCloseButton(screen, card);
    screen->LayOutLeaderboards();
}

void GameServiceScreens::ShowAchievements(const std::vector<AchievementRow>& rows) {
    GameObject* card = nullptr;
    ServiceScreen* screen =
        MakeScreen(ServiceScreen::Kind::Achievements, "ACHIEVEMENTS", 840.0f, &card);
    screen->achievements = rows;
    screen->card = card;
    for (const AchievementRow& row : rows) {
        const AchievementInfo* info = InfoFor(row.id);
        screen->rows.push_back(std::string(info ? info->title : row.id.c_str()) + " " +
                               (row.unlockedAt.empty() ? "LOCKED" : Day(row.unlockedAt)));
    }
    // The pager, shown when the rows take more than one page: before CLOSE in the keys' order.
    GameObject* pager = ui::Rect(card, "Pager", ui::kBottom, {0, 0}, {kCardWidth - 40, 44});
    ui::Button(pager, "Prev", ui::kBottomLeft, {0, 0}, {130, 44}, "PREV", ui::kQuietFill, ui::kInk,
               [screen] { screen->ShowPage((screen->page + screen->pages - 1) % screen->pages); });
    ui::Button(pager, "Next", ui::kBottomRight, {0, 0}, {130, 44}, "NEXT", ui::kQuietFill, ui::kInk,
               [screen] { screen->ShowPage((screen->page + 1) % screen->pages); });
    screen->pageText =
        ui::Text(pager, "Page", ui::kStretch, {0, 0}, {0, 0}, "", 20, ui::kListSoftInk);
    screen->pager = pager;
    AddCloseButton(screen, card);
    screen->LayOutAchievements();
}

void GameServiceScreens::ShowSignedOut() {
    ShowServiceToast("NOT SIGNED IN", "The game service could not sign you in");
}
