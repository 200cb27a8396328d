// The main menu, scene 0: the main panel (play, sound, leaderboards, achievements, share) and the
// mode panel with a button per mode, the locked-mode dialog, the back key's way through the
// panels into the exit flow, the drifting background theme, and the self-playing demo tower
// behind it all. Choosing an open mode records it in the player data store and loads the game.
//
// The menu part is in MainMenuHandler.cpp, the demo tower in MainMenuDemoTower.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/SpawnControllerType.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

class AnalyticsClient;
class ExitPopUpUtils;
class GameLine;
class MainDialog;
class ShareUtils;
class StackColorHandler;
class ThemeColorHandler;

class MainMenuHandler : public engine::Component {
public:
    MainMenuHandler();
    ~MainMenuHandler() override;

    // Height of the lowest demo line when the tower is first built.
    float bottomPositionStart = 0.0f;
    // Lines the demo tower keeps (at least 1).
    int startStepsCount = 1;
    // Height of the line built last during the first build.
    float lastSpawnedPieceYPosition = 0.0f;
    // True once a mode has been chosen in this process; it outlives scene loads.
    static inline bool fromGame = false;
    // Background of the unlock-info dialog and the menu's background image; both take the theme
    // colour.
    engine::UIImage* bgUnlockLevel = nullptr;
    engine::UIImage* bgMenu = nullptr;
    // The game's name, the subtitle under it and the subtitle's plate, and the unlock-info
    // dialog's title on its band: the theme sets their inks.
    engine::UIText* title = nullptr;
    engine::UIText* subtitle = nullptr;
    engine::UIImage* subtitlePlate = nullptr;
    engine::UIText* unlockInfoTitle = nullptr;
    // The icons and captions of the dock's row of buttons.
    std::vector<engine::UIText*> dockCaptions;
    std::vector<engine::UIImage*> dockIcons;
    // The shade laid over the dock and the unlock-info band (it darkens the theme colour a
    // little).
    static constexpr engine::Color kBandShade{0.0f, 0.02f, 0.08f, 0.16f};
    // Carries the background's shared material with the gradient colours.
    engine::MeshRenderer* bgRenderer = nullptr;
    MainDialog* unlockInfo = nullptr;
    engine::UIText* unlockInfoText = nullptr;
    // How to open each mode, by mode number; the general text when the previous mode is locked.
    std::array<std::string, kModeCount> unlockLevelTexts{};
    std::string unlockLevelTextGeneral;
    // One button per mode, by SpawnControllerType; each one's own object carries its label.
    std::array<engine::UIButton*, kModeCount> modButtons{};
    // Per mode, what the button says about progress: a locked mode shows its lock mark and the
    // score that opens it with the player's best toward it; an open one its best, once there is
    // one. Any of them may be missing.
    std::array<std::string, kModeCount> modeTitles{};
    std::array<engine::GameObject*, kModeCount> lockMarks{};
    std::array<engine::UIText*, kModeCount> unlockNotes{};
    std::array<engine::UIText*, kModeCount> bestTexts{};
    // A locked button's fill and label ink: quieter than the open ones.
    engine::Color lockedFill{0.9f, 0.9f, 0.91f, 1.0f};
    engine::Color lockedInk{0.16f, 0.18f, 0.24f, 1.0f};
    engine::GameObject* gameModContainer = nullptr;
    engine::GameObject* mainMenuContainer = nullptr;
    AnalyticsClient* analytics = nullptr;
    ExitPopUpUtils* exitPopUtils = nullptr;
    engine::UIImage* toggleSoundImage = nullptr;
    // [0] sound on, [1] sound off: image asset paths.
    std::array<std::string, 2> soundImages{};
    // Degrees per second of the demo tower's turn.
    float rotationSpeed = 0.0f;
    // Hidden while a screenshot is taken; shown only then.
    std::vector<engine::GameObject*> gameOverItems;
    std::vector<engine::GameObject*> gameShareOverItems;
    // Parent of every demo line; the object that turns. Kept at world height 0, unscaled.
    engine::GameObject* gameWorldContainer = nullptr;
    engine::ObjectPool PoolGamePiece;
    engine::ObjectPool Pool;
    // Local offset of a piece for each slot 0..3 of a line.
    std::array<glm::vec3, 4> gameStepSpownPositions{};
    // Vertical distance between demo lines.
    float pieceHeight = 1.0f;
    // The demo lines, lowest first; every demo piece in use.
    std::vector<engine::GameObject*> spawnedClones;
    std::vector<engine::GameObject*> spawnedPiecesClones;
    ShareUtils* shareUtils = nullptr;
    std::array<engine::Color, 3> themesColors{};
    std::unique_ptr<ThemeColorHandler> themeColorHandler;
    std::unique_ptr<StackColorHandler> colorHandler;
    // Units per second the demo tower rises.
    float startRiseSpeed = 0.07f;
    // The demo pieces' shared material; its fog colour follows the theme.
    std::shared_ptr<engine::Material> cubesMaterial;

    // The world height at which the top demo line leaves.
    static constexpr float kTopLimit = 12.6f;

    // The scene's buttons.
    void PlayGame();
    void SelectMod(int type);
    void ToogleSound();
    void ShareClicked();
    void ShowLeaderboard();
    void onAchievmentsClick();

    void SetupModButtons();
    // "1000 in STANDARD · best 524": what opens `mode` and how far the player is (the best
    // of the mode before it, named when that mode can be played or has a score).
    std::string UnlockNote(int mode) const;
    void ShowUnlockLevelInfo(int level);
    void HideUnlockLevelInfo();
    void CheckSetSoundIcon();
    void PrepareForScreenShot();
    void DoneScreenShot();
    void SetTheme();
    void StopTheme();
    // One step of the theme: the sky, the fog, the dock and the band, and the inks that keep
    // the title, the subtitle and the band's title readable over them.
    void ApplyTheme(const std::array<engine::Color, 3>& colors);

    // The demo tower.
    void FastSpawnClones();
    engine::GameObject* CreateLine(float yPosition, engine::GameObject* parent);
    void CheckAddLines();
    void ClearGameLine(GameLine* gameLine);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ThemeSequence();
    void UpdateMenu();
    void UpdateDemo();

    engine::RoutineHandle themeRoutine{};
    int setupCompleteListener = 0;
    // The unlock dialog opened since the last update: the tap that opened it does not close it.
    bool unlockInfoJustShown = false;
};
