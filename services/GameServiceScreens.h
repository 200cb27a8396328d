// The local game service's two screens, drawn by the game over whatever scene is showing: the
// leaderboards (one tab per mode, each with its local top ten, score and date, the newest best
// marked) and the achievements (each with its title and description, unlocked with its date or
// locked). One screen at a time. A screen closes with its CLOSE button, a tap outside its card or
// the back key, which it takes from the scene while it is open. Everything on it is an ordinary
// button, so pointer, keyboard and gamepad reach it alike.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "services/LocalGameService.h"

namespace engine {
class GameObject;
class UIButton;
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
    // The texts of the rows on show, for tests and tools: one string a row.
    std::vector<std::string> rows;

    void ShowTab(int index);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

class GameServiceScreens : public GameServiceScreenPresenter {
public:
    void ShowLeaderboards(const std::vector<LeaderboardTable>& tables) override;
    void ShowAchievements(const std::vector<AchievementRow>& rows) override;
    void ShowSignedOut() override;
};
