#include "scenes/MenuScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "board/BoardGeometry.h"
#include "board/ColoredMesh.h"
#include "board/GameLine.h"
#include "board/GameModes.h"
#include "data/DataManager.h"
#include "effects/LightShaftsSpawner.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "hud/HowToPlayCard.h"
#include "hud/SettingsCard.h"
#include "menu/ExitPopUpUtils.h"
#include "menu/MainMenuHandler.h"
#include "scenes/SceneCamera.h"
#include "services/AnalyticsClient.h"
#include "ui/GameServiceScreens.h"
#include "ui/MainDialog.h"
#include "ui/Palette.h"
#include "ui/ShareUtils.h"
#include "ui/UiFactory.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::ShaderKind;
using engine::TextAlign;
using Layout = MenuSceneLayout;

namespace {

// The menu's own shades beside the palette's white cards and dark ink: glass buttons over
// colour, the dimmed sky behind a dialog.
constexpr Color kGlass{1.0f, 1.0f, 1.0f, 0.2f};
constexpr Color kDim{0.03f, 0.04f, 0.08f, 0.5f};
constexpr Color kCaption{1.0f, 1.0f, 1.0f, 0.9f};
constexpr Color kShade{0.0f, 0.02f, 0.08f, 0.16f};
// A locked mode's button: the quiet fill of the card's lesser buttons, made opaque so that the
// padlock's keyhole can be cut in the same colour.
constexpr Color kLockedFill{0.9f, 0.9f, 0.91f, 1.0f};
// The exit dialog's lift above the window's middle: its card, 410 tall, then stands 14 above the
// dock's top (298 from the bottom) and 14 below the subtitle's foot (224 from the top) on the
// shortest canvas, 960 tall.
constexpr float kExitDialogRaise = 37.0f;

engine::UIRect* RectOf(GameObject* object) {
    return object->GetComponent<engine::UIRect>();
}

// Keeps a container's object laid out over the whole window without drawing anything itself.
GameObject* Layer(GameObject* parent, const char* name) {
    return ui::Rect(parent, name, ui::kStretch, {0, 0}, {0, 0});
}

// A dialog: a dimmed backdrop that catches the pointer and a white card that animates in and out.
struct DialogParts {
    MainDialog* dialog;
    GameObject* card;
};
DialogParts MakeDialog(GameObject* parent, const char* name, glm::vec2 size) {
    GameObject* dim =
        ui::Panel(parent, "DialogBg", ui::kStretch, {0, 0}, {0, 0}, kDim)->gameObject();
    GameObject* card =
        ui::Panel(parent, name, ui::kCenter, {0, 0}, size, ui::kCard, 30)->gameObject();
    ui::AddDialogAnimation(card);
    card->AddComponent<engine::UIFocusScope>()->layer = 10;
    auto* dialog = card->AddComponent<MainDialog>();
    dialog->dailogBG = dim;
    card->SetActive(false);
    dim->SetActive(false);
    return {dialog, card};
}

engine::UIButton* InkButton(GameObject* parent, const char* name, float y, const char* caption,
                            std::function<void()> onClick, bool quiet = false) {
    return ui::Button(parent, name, ui::kBottom, {0, y}, {320, 62}, caption,
                      quiet ? ui::kQuietFill : ui::kInk, quiet ? ui::kInk : Color::White(),
                      std::move(onClick));
}

void BuildTitle(GameObject* root, MainMenuHandler* menu) {
    engine::UIText* title =
        ui::Text(root, "Title", ui::kTop, {0, -92}, {520, 96}, "QUADRELLE", 76, Color::White());
    title->outline = true;
    title->outlineColor = Color{0.05f, 0.12f, 0.3f, 0.28f};
    title->outlineWidth = 3.0f;
    menu->title = title;
    // The subtitle sits on a soft pill of a deep theme shade (the theme colours it): the demo
    // tower passes behind it in every colour.
    menu->subtitlePlate =
        ui::Panel(root, "SubtitlePlate", ui::kTop, {0, -181}, {244, 46}, kShade, 23);
    menu->subtitlePlate->raycastTarget = false;
    engine::UIText* subtitle = ui::Text(root, "Subtitle", ui::kTop, {0, -184}, {520, 40},
                                        "turn \xC2\xB7 flip \xC2\xB7 drop", 28, Color::White());
    subtitle->bold = false;
    menu->subtitle = subtitle;
}

// An icon button of the main panel's row, with its caption under it.
engine::UIButton* IconButton(GameObject* parent, const char* name, float x, const char* icon,
                             const char* caption, std::function<void()> onClick,
                             engine::UIImage** iconOut = nullptr) {
    engine::UIButton* button = ui::Button(parent, name, ui::kBottom, {x, 62}, {72, 72}, "", kGlass,
                                          Color::White(), std::move(onClick));
    engine::UIImage* image =
        ui::Panel(button->gameObject(), "Icon", ui::kCenter, {0, 0}, {40, 40}, Color::White());
    image->image = icon;
    image->raycastTarget = false;
    if (iconOut) *iconOut = image;
    ui::Text(parent, "IconCaption", ui::kBottom, {x, 30}, {88, 24}, caption, 16, kCaption);
    return button;
}

void BuildMainPanel(GameObject* root, MainMenuHandler* menu) {
    GameObject* panel = Layer(root, "MainMenuContainer");
    panel->AddComponent<engine::UIFocusScope>();
    menu->mainMenuContainer = panel;

    // The dock behind the buttons takes the theme's strong shade.
    menu->bgMenu =
        ui::Panel(panel, "MenuDock", ui::kBottom, {0, 34}, {468, 264}, kFirstTopColor, 38);
    GameObject* dock = menu->bgMenu->gameObject();
    // Opaque, so that its inks keep their ratio whatever passes behind it.
    RectOf(dock)->alpha = 1.0f;
    // The service screens', the settings and the HOW TO PLAY cards are shorter than the window:
    // the dock would show under them.
    dock->AddComponent<HiddenUnderServiceScreen>()->alsoWhile = [root] {
        const auto* settings = root->GetComponent<SettingsCard>();
        const auto* howToPlay = root->GetComponent<HowToPlayCard>();
        return (settings && settings->IsUp()) || (howToPlay && howToPlay->IsOpen());
    };
    // A little shade over the theme colour keeps white icons readable on its palest shades.
    ui::Panel(dock, "DockShade", ui::kStretch, {0, 0}, {0, 0}, MainMenuHandler::kBandShade, 38)
        ->raycastTarget = false;

    engine::UIButton* play = ui::Button(dock, "Play", ui::kTop, {0, -26}, {404, 86}, "PLAY",
                                        Color::White(), ui::kInk, [menu] { menu->PlayGame(); });
    // Five icons 88 apart, their captions as wide as that, inside the dock's rounded ends.
    IconButton(
        dock, "Sound", -176, "ui/sound_on.png", "SOUND", [menu] { menu->ToogleSound(); },
        &menu->toggleSoundImage);
    menu->soundImages = {"ui/sound_on.png", "ui/sound_off.png"};
    IconButton(dock, "Leaderboards", -88, "ui/leaderboards.png", "SCORES",
               [menu] { menu->ShowLeaderboard(); });
    IconButton(dock, "Achievements", 0, "ui/achievements.png", "AWARDS",
               [menu] { menu->onAchievmentsClick(); });
    IconButton(dock, "Share", 88, "ui/share.png", "SHARE", [menu] { menu->ShareClicked(); });
    IconButton(dock, "Settings", 176, "ui/settings.png", "SETTINGS", [root] {
        if (auto* settings = root->GetComponent<SettingsCard>()) settings->Open();
    });
    (void)play;
    // The theme picks the ink of the dock's icons and captions.
    for (int i = 0; i < dock->childCount(); ++i) {
        GameObject* child = dock->GetChild(i);
        if (child->name() == "IconCaption")
            menu->dockCaptions.push_back(child->GetComponent<engine::UIText>());
        else if (child->GetComponent<engine::UIButton>() && child->childCount() > 0 &&
                 child->GetChild(0)->name() == "Icon")
            menu->dockIcons.push_back(child->GetChild(0)->GetComponent<engine::UIImage>());
    }

    // A picture of the menu shows the tower and the title, and says where it comes from.
    menu->gameOverItems = {panel};
    engine::UIText* shareLine = ui::Text(root, "ShareLine", ui::kBottom, {0, 90}, {520, 44},
                                         "How high can you build?", 34, Color::White());
    shareLine->outline = true;
    shareLine->outlineColor = Color{0.05f, 0.12f, 0.3f, 0.3f};
    shareLine->gameObject()->SetActive(false);
    menu->gameShareOverItems = {shareLine->gameObject()};
}

// What a mode button tells of progress, all hidden until the menu knows which modes are open: in
// the detail line's place the score that opens a locked mode, a padlock before its LOCKED, and
// an open mode's best at the right end of its title's row.
void BuildModeProgress(GameObject* button, MainMenuHandler* menu, std::size_t mode) {
    engine::UIText* note = ui::Text(button, "UnlockNote", ui::kBottom, {0, 10}, {380, 22}, "", 17,
                                    Color{ui::kInk.r, ui::kInk.g, ui::kInk.b, 0.8f});
    note->gameObject()->SetActive(false);
    menu->unlockNotes[mode] = note;

    // The padlock: a ring for the shackle, half hidden by the body, with a keyhole in the fill.
    GameObject* lock = ui::Rect(button, "LockMark", ui::kCenter, {-94, 14}, {26, 32});
    engine::UIImage* shackle =
        ui::Panel(lock, "Shackle", ui::kTop, {0, 0}, {18, 24}, Color{0, 0, 0, 0}, 9);
    shackle->outline = true;
    shackle->outlineColor = ui::kInk;
    shackle->outlineWidth = 3.5f;
    ui::Panel(lock, "Body", ui::kBottom, {0, 0}, {26, 20}, ui::kInk, 5);
    ui::Panel(lock, "Keyhole", ui::kBottom, {0, 6}, {4, 8}, kLockedFill, 2);
    for (int c = 0; c < lock->childCount(); ++c)
        lock->GetChild(c)->GetComponent<engine::UIImage>()->raycastTarget = false;
    lock->SetActive(false);
    menu->lockMarks[mode] = lock;

    engine::UIText* best = ui::Text(button, "Best", ui::kTopRight, {-20, -15}, {110, 24}, "", 16,
                                    Color{1.0f, 1.0f, 1.0f, 0.8f}, TextAlign::Right);
    best->gameObject()->SetActive(false);
    menu->bestTexts[mode] = best;
}

void BuildModePanel(GameObject* root, MainMenuHandler* menu) {
    GameObject* panel = Layer(root, "GameModContainer");
    panel->AddComponent<engine::UIFocusScope>();
    menu->gameModContainer = panel;
    menu->lockedFill = kLockedFill;
    menu->lockedInk = ui::kInk;
    // The title, a button every 100 from 96 down, and the bottom row's 90 under the last.
    const float cardHeight = 186.0f + 100.0f * static_cast<float>(kModeCount);
    GameObject* card =
        ui::Panel(panel, "ModeCard", ui::kBottom, {0, 34}, {468, cardHeight}, ui::kCard, 34)
            ->gameObject();
    ui::Text(card, "Title", ui::kTop, {0, -26}, {440, 48}, "CHOOSE A MODE", 32, ui::kInk);
    for (int m = 0; m < kModeCount; ++m) {
        const GameMode& mode = GameModeAt(m);
        // The label sits on the button's own object; its first child is the line under it,
        // which a locked mode hides.
        engine::UIButton* button =
            ui::Button(card, "ModButton", ui::kTop, {0, -96.0f - 100.0f * static_cast<float>(m)},
                       {404, 88}, "", ui::kInk, Color::White(), [menu, m] { menu->SelectMod(m); });
        GameObject* object = button->gameObject();
        engine::UIText* detail = ui::Text(object, "Detail", ui::kBottom, {0, 10}, {380, 22},
                                          mode.description, 17, Color{1.0f, 1.0f, 1.0f, 0.75f});
        detail->bold = false;
        auto* label = object->AddComponent<engine::UIText>();
        // The empty second line lifts the title clear of the line under it.
        label->text = std::string(mode.title) + "\n";
        label->fontSize = 30;
        label->color = Color::White();
        const auto i = static_cast<std::size_t>(m);
        menu->modButtons[i] = button;
        menu->modeTitles[i] = mode.title;
        BuildModeProgress(object, menu, i);
    }
    // BACK and HOW TO PLAY share the bottom row: the controls are told where a game is chosen.
    engine::UIButton* back = ui::Button(card, "Back", ui::kBottom, {-103, 26}, {198, 62}, "BACK",
                                        ui::kQuietFill, ui::kInk, [menu] {
                                            menu->gameModContainer->SetActive(false);
                                            menu->mainMenuContainer->SetActive(true);
                                        });
    HowToPlayCard* howToPlay = HowToPlayCard::Build(root, 3);
    engine::UIButton* help =
        ui::Button(card, "HowToPlay", ui::kBottom, {103, 26}, {198, 62}, "HOW TO PLAY",
                   ui::kQuietFill, ui::kInk, [howToPlay] { howToPlay->Open(false); });
    for (engine::UIButton* half : {back, help})
        half->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize = 22.0f;
    panel->SetActive(false);
}

void BuildUnlockDialog(GameObject* root, MainMenuHandler* menu) {
    GameObject* layer = Layer(root, "UnlockInfo");
    auto [dialog, card] = MakeDialog(layer, "UnlockInfoDialog", {430, 330});
    menu->unlockInfo = dialog;
    // The band takes the theme's strong shade, like the game-over card's.
    menu->bgUnlockLevel = ui::Panel(card, "Band", ui::kTop, {0, 0}, {430, 96}, kFirstTopColor, 30);
    ui::Panel(menu->bgUnlockLevel->gameObject(), "BandShade", ui::kStretch, {0, 0}, {0, 0},
              MainMenuHandler::kBandShade, 30);
    engine::UIText* title =
        ui::Text(card, "Title", ui::kTop, {0, -24}, {400, 50}, "MODE LOCKED", 36, Color::White());
    menu->unlockInfoTitle = title;
    title->outline = true;
    title->outlineColor = Color{0.0f, 0.0f, 0.0f, 0.22f};
    title->outlineWidth = 3.0f;
    menu->unlockInfoText =
        ui::Text(card, "Text", ui::kTop, {0, -124}, {400, 100}, "", 23, ui::kMenuSoftInk);
    menu->unlockInfoText->lineSpacing = 1.15f;
    // A tap anywhere already closes the dialog as it goes down; the button's own click then
    // finds it leaving and keys find something to press.
    ui::Button(card, "Ok", ui::kBottom, {0, 26}, {240, 62}, "GOT IT", ui::kInk, Color::White(),
               [menu] {
                   const engine::Animator* anim = menu->unlockInfo->anim;
                   if (!anim || anim->current() != "exit") menu->HideUnlockLevelInfo();
               });

    // How to open each mode, from the thresholds the player data store applies.
    const auto& steps = DataManager::Instance()->modsScoresSteps;
    const char* first = GameModeAt(0).title;
    menu->unlockLevelTexts[0] = std::string(first) + " is always open.";
    for (int m = 1; m < kModeCount; ++m) {
        menu->unlockLevelTexts[static_cast<std::size_t>(m)] =
            std::string("Score ") + std::to_string(steps[static_cast<std::size_t>(m)]) + " in " +
            GameModeAt(m - 1).title + "\nto open " + GameModeAt(m).title + ".";
    }
    menu->unlockLevelTextGeneral = "Modes open one by one:\nscore " + std::to_string(steps[1]) +
                                   " in " + first + "\nto open the first.";
}

void BuildExitDialogs(GameObject* root, ExitPopUpUtils* exit) {
    GameObject* layer = Layer(root, "ExitPopUps");
    {
        auto [dialog, card] = MakeDialog(layer, "ExitDialog", {430, 410});
        exit->pauseDialogRate = dialog;
        // Raised into the room between the subtitle and the dock, so that it covers neither.
        RectOf(card)->anchoredPosition = {0, kExitDialogRaise};
        ui::Text(card, "Title", ui::kTop, {0, -30}, {400, 50}, "LEAVING?", 38, ui::kInk);
        engine::UIText* body = ui::Text(card, "Text", ui::kTop, {0, -92}, {400, 60},
                                        "Your best scores are saved.", 22, ui::kMenuSoftInk);
        body->bold = false;
        // Staying is the main choice, on top and first in order, so that the keys' focus starts
        // on it and a stray Return does not quit.
        InkButton(card, "Stay", 182, "KEEP PLAYING", [exit] { exit->ShowAndExitDismiss(); });
        InkButton(
            card, "Rate", 106, "RATE QUADRELLE", [exit] { exit->DismissShowRate(); }, true);
        InkButton(
            card, "Quit", 30, "QUIT", [exit] { exit->ExipApp(); }, true);
    }
    {
        auto [dialog, card] = MakeDialog(layer, "RateDialog", {430, 350});
        exit->rateDialog = dialog;
        ui::Text(card, "Title", ui::kTop, {0, -30}, {400, 50}, "ENJOYING IT?", 38, ui::kInk);
        engine::UIText* body =
            ui::Text(card, "Text", ui::kTop, {0, -92}, {400, 70},
                     "A rating in the store helps\nothers find the game.", 22, ui::kMenuSoftInk);
        body->bold = false;
        body->lineSpacing = 1.1f;
        InkButton(card, "RateNow", 106, "RATE NOW", [exit] { exit->ShowMarket(); });
        InkButton(
            card, "NotNow", 30, "NOT NOW", [exit] { exit->ShowAndExitDismiss(); }, true);
    }
}

GameObject* MakePiece(const std::shared_ptr<Mesh>& mesh,
                      const std::shared_ptr<Material>& material) {
    GameObject* piece = GameObject::Create("piece");
    auto* renderer = piece->AddComponent<engine::MeshRenderer>();
    renderer->mesh = mesh;
    renderer->material = material;
    piece->AddComponent<ColoredMesh>()->mesh = mesh;
    return piece;
}

}  // namespace

glm::vec2 MenuSceneViewHalfSize(float depth) {
    const float halfHeight = depth * std::tan(glm::radians(Layout::fieldOfView * 0.5f));
    return {halfHeight * Layout::screenWidth / Layout::screenHeight, halfHeight};
}

void BuildMenuScene() {
    const bool arch = DataManager::Instance()->themeType == ThemeTypes::ARCH;

    const SceneCamera made = CreateSceneCamera(Layout::fieldOfView);
    GameObject* cameraObject = made.object;
    cameraObject->SetPosition(Layout::cameraPosition);
    cameraObject->SetEulerAngles({Layout::cameraPitch, 0.0f, 0.0f});
    const std::shared_ptr<Material>& background = made.background;
    CreateSceneLight();

    // The parent of the background's light effects: fixed to the camera, looking into the
    // scene along its +z (MenuSceneViewHalfSize gives the view's size at a depth). It holds
    // nothing of the menu's own.
    GameObject* effects = GameObject::Create("MenuBackground", cameraObject);
    // Light shafts behind the tower, fixed on the screen; the tower hides them where it stands.
    constexpr float kShaftDepth = 45.0f;
    const glm::vec2 view = MenuSceneViewHalfSize(kShaftDepth);
    AddLightShafts({effects, kShaftDepth, view.x, view.y});

    // The demo world and its pools. Every demo piece shares one material, whose fog follows the
    // theme; a line template has no children, so every child of a line is one of its pieces.
    auto pieces = std::make_shared<Material>(ShaderKind::LitFogged);
    pieces->SetColor("_Color", Color::White());
    pieces->SetColor("_FogColor", kFirstBottomColor);
    pieces->fogStart = 19.0f;
    pieces->fogEnd = 40.0f;
    std::shared_ptr<Mesh> pieceMesh =
        arch ? Mesh::ArchQuarter(
                   BoardGeometry::kCubeSize + BoardGeometry::kCellGap, BoardGeometry::kLayerHeight,
                   BoardGeometry::kCubeSize + BoardGeometry::kCellGap, BoardGeometry::kCellGap)
             : Mesh::BevelledCube(BoardGeometry::kCubeSize, 0.08f);
    GameObject* world = GameObject::Create("GameWorldContainer");

    // The menu's root: the UI canvas, the sharing component and the menu's two components.
    GameObject* root = ui::Rect(nullptr, "MainMenu", ui::kStretch, {0, 0}, {0, 0});
    root->AddComponent<ShareUtils>();
    auto* exit = root->AddComponent<ExitPopUpUtils>();
    auto* menu = root->AddComponent<MainMenuHandler>();
    menu->exitPopUtils = exit;
    menu->analytics = &AnalyticsClient::Current();
    menu->bottomPositionStart = Layout::bottomPositionStart;
    menu->startStepsCount = Layout::startStepsCount;
    menu->pieceHeight = Layout::pieceHeight;
    menu->rotationSpeed = Layout::rotationSpeed;
    menu->gameWorldContainer = world;
    const float h = Layout::cellOffset;
    menu->gameStepSpownPositions = {glm::vec3(h, 0.0f, h), glm::vec3(h, 0.0f, -h),
                                    glm::vec3(-h, 0.0f, -h), glm::vec3(-h, 0.0f, h)};
    // One line more than the tower holds, in case a line leaves before its refill is taken.
    const int lines = Layout::startStepsCount + 1;
    menu->Pool = engine::ObjectPool(
        "menu lines",
        [] {
            GameObject* line = GameObject::Create("line");
            line->AddComponent<GameLine>();
            return line;
        },
        lines);
    menu->PoolGamePiece = engine::ObjectPool(
        "menu pieces", [pieceMesh, pieces] { return MakePiece(pieceMesh, pieces); },
        (NO_PIECES - 1) * lines);

    GameObject* bgHolder = GameObject::Create("Background", root);
    menu->bgRenderer = bgHolder->AddComponent<engine::MeshRenderer>();
    // The camera draws the gradient; this renderer only carries the shared material.
    menu->bgRenderer->material = background;
    menu->bgRenderer->SetEnabled(false);

    BuildTitle(root, menu);
    BuildMainPanel(root, menu);
    BuildModePanel(root, menu);
    BuildUnlockDialog(root, menu);
    BuildExitDialogs(root, exit);
    // Over everything of the menu; CONTROLS opens the mode panel's HOW TO PLAY card.
    SettingsCard::Build(root, 10, root->GetComponent<HowToPlayCard>(),
                        root->GetComponent<ShareUtils>());
}
