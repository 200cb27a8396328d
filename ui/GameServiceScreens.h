// The local game service's two screens, drawn by the game over whatever scene is showing: the
// leaderboards (one tab per mode, each with its local top ten, score and date, the newest best
// marked) and the achievements (each with its title and description, unlocked with its date or
// locked). One screen at a time. A screen closes with its CLOSE button, a tap outside its card or
// the back key, which it takes from the scene while it is open. Everything on it is an ordinary
// button, so pointer, keyboard and gamepad reach it alike. On a small window the type keeps a
// least pixel size and the card widens: the tabs go two by two, the achievements over pages; a
// resized window lays the screen out again.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "services/LocalGameService.h"

namespace engine {
class GameObject;
class UIButton;
class UIText;
}  // namespace engine

class ServiceScreen : public engine::Component {
public:
    enum class Kind { Leaderboards, Achievements };
    Kind kind = Kind::Leaderboards;

    // The screen on show, or nullptr.
    static ServiceScreen* Open();
    void Close();

    // Leaderboards: the tables, the tab shown and the tab buttons.
    std::vector<LeaderboardTable> tables;
    int tab = 0;
    std::vector<engine::UIButton*> tabs;
    engine::GameObject* list = nullptr;
    engine::UIButton* closeButton = nullptr;
    engine::UIButton* outside = nullptr;
    // The texts of the rows, for tests and tools: one string a row (every page's).
    std::vector<std::string> rows;

    void ShowTab(int index);
    // Lays the tabs, list and card out for the window's scale, then shows the tab again.
    void LayOutLeaderboards();

    // Achievements: the rows, and the card they are laid out on. The type grows on a small
    // window (a description keeps at least kMinDescriptionPixels) and the card widens into the
    // window's room for it; rows that do not fit go on further pages, which PREV and NEXT turn.
    static constexpr float kMinDescriptionPixels = 14.0f;
    std::vector<AchievementRow> achievements;
    engine::GameObject* card = nullptr;
    int page = 0;
    int pages = 1;
    // The first row of each page.
    std::vector<int> pageStarts;
    engine::GameObject* pager = nullptr;
    engine::UIText* pageText = nullptr;
    // The type's scale for a window of w x h pixels: 1, or more on a small window.
    static float TypeScaleFor(int w, int h);
    void LayOutAchievements();
    void ShowPage(int index);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The window the achievements were laid out for.
    glm::ivec2 laidOutFor_{0, 0};
    float typeScale_ = 1.0f;
    // Leaderboards: the least font size (reference pixels) and the card's width.
    float textFloor_ = 0.0f;
    float cardWidth_ = 480.0f;
};

// Put on a part of a scene that a service screen's card does not cover (the menu's dock, below
// the card): the part is not drawn while a screen is open and comes back when it closes. It
// goes by its rect's alpha, not by switching off, so its buttons keep their focus for the
// return.
class HiddenUnderServiceScreen : public engine::Component {
public:
    // Another card of the same scene that leaves the part showing below it (the settings card,
    // HOW TO PLAY) hides it too while this says so.
    std::function<bool()> alsoWhile;

protected:
    void Update() override;

private:
    float shownAlpha_ = -1.0f;
};

class GameServiceScreens : public GameServiceScreenPresenter {
public:
    void ShowLeaderboards(const std::vector<LeaderboardTable>& tables) override;
    void ShowAchievements(const std::vector<AchievementRow>& rows) override;
    void ShowSignedOut() override;
};
