#include "hud/HudBuilder.h"

#include "board/SpawnController.h"
#include "engine/ui/Font.h"
#include "engine/ui/UINavigation.h"
#include "hud/HowToPlayCard.h"
#include "hud/HudLayout.h"
#include "hud/ScoreController.h"
#include "hud/ScreenAnchor.h"
#include "hud/SettingsCard.h"
#include "ui/ConfirmCard.h"
#include "ui/MainDialog.h"
#include "ui/Palette.h"
#include "ui/ShareUtils.h"
#include "ui/UiFactory.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;

namespace {

constexpr Color kCaption{1.0f, 1.0f, 1.0f, 0.86f};
constexpr Color kEdge{0.08f, 0.1f, 0.18f, 0.38f};
constexpr Color kGlass{1.0f, 1.0f, 1.0f, 0.22f};
// Good news on the game-over card: a new best, a mode opened.
constexpr Color kWarm{0.66f, 0.26f, 0.04f, 1.0f};

// The pause glyph: two rounded bars on a glass disc.
GameObject* PauseButton(GameObject* parent, ScoreController* hud, SpawnController* board) {
    engine::UIButton* button =
        ui::Button(parent, "PauseButton", ui::kTop, {-34, -26}, {56, 56}, "", kGlass,
                   Color::White(), [board] { board->TryPauseApp(); });
    GameObject* object = button->gameObject();
    ui::Panel(object, "BarL", ui::kCenter, {-7, 0}, {8, 24}, Color::White(), 3);
    ui::Panel(object, "BarR", ui::kCenter, {7, 0}, {8, 24}, Color::White(), 3);
    hud->pauseButton = object->GetComponent<engine::UIImage>();
    return object;
}

void SoundButton(GameObject* parent, ScoreController* hud) {
    engine::UIButton* button = ui::Button(parent, "SoundButton", ui::kTop, {34, -26}, {56, 56}, "",
                                          kGlass, Color::White(), [hud] { hud->ToogleSound(); });
    hud->toggleSoundImage =
        ui::Panel(button->gameObject(), "Icon", ui::kCenter, {0, 0}, {32, 32}, Color::White());
    hud->soundImages = {"ui/sound_on.png", "ui/sound_off.png"};
}

void ReadOuts(GameObject* root, ScoreController* hud) {
    hud->scoreLabel = ui::Text(root, "ScoreLabel", ui::kTopLeft, {28, -22}, {220, 26}, "SCORE", 20,
                               kCaption, TextAlign::Left);
    hud->scoreText = ui::Text(root, "ScoreText", ui::kTopLeft, {26, -46}, {260, 60}, "0", 50,
                              Color::White(), TextAlign::Left);
    hud->levelLabel = ui::Text(root, "LevelLabel", ui::kTopRight, {-28, -22}, {220, 26}, "LEVEL",
                               20, kCaption, TextAlign::Right);
    hud->levelText = ui::Text(root, "LevelText", ui::kTopRight, {-26, -46}, {200, 60}, "1", 50,
                              Color::White(), TextAlign::Right);
    hud->bestText = ui::Text(root, "BestText", ui::kTopLeft, {28, -104}, {220, 24}, "BEST 0", 18,
                             kCaption, TextAlign::Left);
    hud->nextPieceLabel = ui::Text(root, "NextLabel", ui::kTopRight, {-28, -118}, {200, 24}, "NEXT",
                                   18, kCaption, TextAlign::Right);

    hud->timerLabel =
        ui::Text(root, "TimerLabel", ui::kTop, {0, -96}, {200, 24}, "TIME LEFT", 18, kCaption);
    hud->timerText = ui::Text(root, "TimerText", ui::kTop, {0, -118}, {200, 54}, "00:20", 46);
    hud->timerLabel->gameObject()->SetActive(false);
    hud->timerText->gameObject()->SetActive(false);
    // A halo in a deep shade of the theme keeps the white texts readable on every sky; the
    // theme's steps colour it. The captions' halo stays inside their glyphs' distance field.
    for (engine::UIText* text :
         {hud->scoreLabel, hud->scoreText, hud->bestText, hud->levelLabel, hud->levelText,
          hud->nextPieceLabel, hud->timerLabel, hud->timerText}) {
        text->outline = true;
        text->outlineColor = kEdge;
        text->outlineWidth = text->fontSize < 30.0f ? 1.5f : 2.5f;
    }
    hud->textTimeAddText = ui::Text(root, "TimeAdd", ui::kTop, {96, -122}, {100, 44}, "+2", 34,
                                    Color{1.0f, 0.93f, 0.55f, 1.0f});
    hud->textTimeAddText->outline = true;
    hud->textTimeAddText->outlineColor = kEdge;
    ui::AddToastAnimation(hud->textTimeAddText->gameObject(), 0.5f);
    hud->textTimeAddText->gameObject()->SetActive(false);
}

void BrickPick(GameObject* root, ScoreController* hud) {
    const glm::vec2 first = HudLayout::brickPickMarkerPixels[0];
    hud->brickPickLabel =
        ui::Text(root, "BrickLabel", ui::kTopLeft, {28, -(first.y - 19.0f - 26.0f)}, {220, 24},
                 "TARGET", 18, kCaption, TextAlign::Left);
    hud->brickPickLabel->outline = true;
    hud->brickPickLabel->outlineColor = kEdge;
    hud->brickPickLabel->outlineWidth = 1.5f;
    hud->brickPickLabel->gameObject()->SetActive(false);
    // One counter beside each of the scene's target markers.
    for (const glm::vec2& marker : HudLayout::brickPickMarkerPixels) {
        engine::UIText* count =
            ui::Text(root, "BrickCount", ui::kTopLeft, {marker.x + 30.0f, -(marker.y - 19.0f)},
                     {120, 38}, "0x", 30, Color::White(), TextAlign::Left);
        count->outline = true;
        count->gameObject()->SetActive(false);
        hud->brickPickCounts.push_back(count);
    }
}

void Toasts(GameObject* root, ScoreController* hud) {
    hud->timeUpText =
        ui::Text(root, "StatusText", ui::At(0.5f, 0.62f), {0, 0}, {520, 90}, "GAME OVER", 68);
    hud->timeUpText->outline = true;
    ui::AddPopAnimation(hud->timeUpText->gameObject());
    hud->timeUpText->gameObject()->SetActive(false);

    hud->newLevelText =
        ui::Text(root, "NewLevel", ui::At(0.5f, 0.58f), {0, 0}, {520, 80}, "LEVEL 2", 58);
    hud->newLevelText->outline = true;
    ui::AddToastAnimation(hud->newLevelText->gameObject(), 1.1f);
    hud->newLevelText->gameObject()->SetActive(false);

    engine::UIImage* pill =
        ui::Panel(root, "ModeToast", ui::At(0.5f, 0.925f), {0, 0}, {440, 64}, ui::kCard, 32);
    pill->raycastTarget = false;
    hud->newLevelToast = pill->gameObject();
    // The unlock toast comes with the game-over screen and draws above it.
    hud->newLevelToast->GetComponent<engine::UIRect>()->order = 1;
    hud->newLevelToastText = ui::Text(hud->newLevelToast, "ModeToastText", ui::kStretch, {0, 0},
                                      {0, 0}, "SURVIVAL MODE UNLOCKED", 26, ui::kInk);
    ui::AddToastAnimation(hud->newLevelToast, 2.6f);
    hud->newLevelToast->SetActive(false);
}

void Tutorial(GameObject* root, ScoreController* hud) {
    hud->howToPlay = HowToPlayCard::Build(root, 1);
    hud->tutorialImage = hud->howToPlay->shade;
}

void PauseScreen(GameObject* root, ScoreController* hud, SpawnController* board) {
    hud->pauseContainer = ui::Rect(root, "Pause", ui::kStretch, {0, 0}, {0, 0});
    // The theme colours the backdrop; it lets the tower show through a little.
    hud->pauseBgImage = ui::Panel(hud->pauseContainer, "Backdrop", ui::kStretch, {0, 0}, {0, 0},
                                  Color{0.1f, 0.12f, 0.2f, 1.0f});
    hud->pauseBgImage->gameObject()->GetComponent<engine::UIRect>()->alpha = 0.86f;
    engine::UIImage* dim = ui::Panel(hud->pauseContainer, "DialogBg", ui::kStretch, {0, 0}, {0, 0},
                                     Color{0.0f, 0.0f, 0.0f, 0.18f});
    GameObject* dialog = ui::Panel(hud->pauseContainer, "PauseDialog", ui::kCenter, {0, 0},
                                   {400, 520}, ui::kCard, 30)
                             ->gameObject();
    ui::Text(dialog, "Title", ui::kTop, {0, -34}, {360, 56}, "PAUSED", 44, ui::kInk);
    ui::Button(dialog, "Resume", ui::kTop, {0, -120}, {280, 60}, "RESUME", ui::kInk, Color::White(),
               [board] { board->unpauseApp(); });
    // The lesser choices in the order a player reaches for them; MENU, which drops the run,
    // last and asking first.
    const Color quiet{0.16f, 0.18f, 0.24f, 0.12f};
    ui::Button(dialog, "Restart", ui::kTop, {0, -196}, {280, 60}, "RESTART", quiet, ui::kInk,
               [hud] { hud->RestartFromPause(); });
    ui::Button(dialog, "Settings", ui::kTop, {0, -272}, {280, 60}, "SETTINGS", quiet, ui::kInk,
               [hud] { hud->ShowSettingsFromPause(); });
    ui::Button(dialog, "HowToPlay", ui::kTop, {0, -348}, {280, 60}, "HOW TO PLAY", quiet, ui::kInk,
               [hud] { hud->ShowHowToPlayFromPause(); });
    ui::Button(dialog, "Menu", ui::kTop, {0, -424}, {280, 60}, "MENU", quiet, ui::kInk,
               [hud] { hud->AskLeaveRun(); });
    ui::AddDialogAnimation(dialog);
    // Above the tutorial card, which the pause screen covers.
    dialog->AddComponent<engine::UIFocusScope>()->layer = 2;
    auto* mainDialog = dialog->AddComponent<MainDialog>();
    mainDialog->dailogBG = dim->gameObject();
    hud->pauseDialog = mainDialog;
    dialog->SetActive(false);
    dim->gameObject()->SetActive(false);
    hud->pauseContainer->SetActive(false);
}

// The cards the pause card opens, over it. CONTROLS on the settings card opens the HOW TO PLAY
// card, which must then draw over the pause backdrop too.
void PauseCards(GameObject* root, ScoreController* hud) {
    hud->settingsCard =
        SettingsCard::Build(root, 3, hud->howToPlay, root->GetComponent<ShareUtils>());
    if (hud->howToPlay) hud->howToPlay->shade->GetComponent<engine::UIRect>()->order = 2;
    hud->leaveRunCard = ConfirmCard::Build(
        root, 3, {"LEAVE THIS RUN?", "This game's score will be lost.", "KEEP PLAYING", "LEAVE"});
}

void GameOverScreen(GameObject* root, ScoreController* hud, SpawnController* board) {
    GameObject* screen = ui::Rect(root, "GameOver", ui::kStretch, {0, 0}, {0, 0});
    hud->gameOverContainer = screen;
    hud->gameOverBg =
        ui::Panel(screen, "Backdrop", ui::kStretch, {0, 0}, {0, 0}, Color{0.1f, 0.12f, 0.2f, 1.0f});
    hud->gameOverBg->gameObject()->GetComponent<engine::UIRect>()->alpha = 0.9f;
    GameObject* card =
        ui::Panel(screen, "Card", ui::kCenter, {0, 10}, {440, 640}, ui::kCard, 32)->gameObject();
    card->AddComponent<engine::UIFocusScope>();
    // The band reaches 2 px past the card's top and sides, its corners concentric with the
    // card's: laid exactly on the card's edge, the card's half-covered rim pixels would show as a
    // light line round the band's top corners.
    hud->gameOverBg1 = ui::Panel(card, "Band", ui::kTop, {0, 2}, {444, 112}, Color::White(), 34);
    // The title's two effects: a soft shadow copy offset below it, and its own outline.
    engine::UIText* shadow = ui::Text(card, "TitleShadow", ui::kTop, {3, -30}, {420, 60},
                                      "GAME OVER", 46, Color{0.0f, 0.0f, 0.0f, 0.16f});
    shadow->outline = true;
    shadow->outlineWidth = 5.0f;
    hud->gameOverShareTitleShadow = shadow;
    engine::UIText* title =
        ui::Text(card, "Title", ui::kTop, {0, -26}, {420, 60}, "GAME OVER", 46, Color::White());
    title->outline = true;
    title->outlineWidth = 2.0f;
    hud->gameOverShareTitleOutline = title;

    // Each caption reads with its value: the two stand on one baseline, close enough across
    // the card to be read as a pair. A text's baseline sits (ascent - descent) / 2 below its
    // box's middle, so the smaller caption's box is lowered by the difference.
    const engine::Font& font = engine::Font::Get(true);
    const auto baselineDrop = [&font](float size) {
        return 0.5f * (font.Ascent(size) - font.Descent(size));
    };
    constexpr float kCaptionSize = 24.0f, kValueSize = 40.0f;
    const float captionLower = baselineDrop(kValueSize) - baselineDrop(kCaptionSize);
    auto row = [&](const char* caption, float y, engine::UIText** value) {
        ui::Text(card, "Caption", ui::kTop, {-50, y - 4 - captionLower}, {200, 48}, caption,
                 kCaptionSize, ui::kSoftInk, TextAlign::Left);
        *value = ui::Text(card, "Value", ui::kTop, {50, y - 4}, {200, 48}, "0", kValueSize,
                          ui::kInk, TextAlign::Right);
    };
    row("SCORE", -140, &hud->gameOverScoreText);
    row("LEVEL", -200, &hud->gameOverLevelText);
    row("BEST", -260, &hud->gameOverBestText);
    // Above the score, its right edge on the values': its pill sits in the gap under the band.
    engine::UIImage* newBest = ui::Panel(card, "NewBest", ui::kTop, {75, -112}, {150, 30},
                                         Color{kWarm.r, kWarm.g, kWarm.b, 0.14f}, 15);
    ui::Text(newBest->gameObject(), "NewBestText", ui::kStretch, {0, 0}, {0, 0}, "NEW BEST", 20,
             kWarm);
    hud->gameOverNewBest = newBest->gameObject();
    hud->gameOverNewBest->SetActive(false);
    hud->gameOverUnlockText =
        ui::Text(card, "Unlocked", ui::kTop, {0, -312}, {420, 32}, "SURVIVAL UNLOCKED", 24, kWarm);
    hud->gameOverUnlockText->gameObject()->SetActive(false);
    hud->saveWarningText = ui::Text(card, "SaveWarning", ui::kTop, {0, -352}, {420, 26},
                                    "BEST SCORE NOT SAVED", 18, Color{0.8f, 0.2f, 0.2f, 1.0f});
    hud->saveWarningText->gameObject()->SetActive(false);

    engine::UIButton* replay =
        ui::Button(card, "Replay", ui::kBottom, {0, 182}, {360, 66}, "REPLAY", ui::kInk,
                   Color::White(), [board] { board->ReplayClicked(); });
    engine::UIButton* share = ui::Button(card, "Share", ui::kBottom, {-92, 104}, {176, 58}, "SHARE",
                                         ui::kQuietFill, ui::kInk, [hud] { hud->ShareClicked(); });
    engine::UIButton* boards =
        ui::Button(card, "Leaderboards", ui::kBottom, {92, 104}, {176, 58}, "LEADERBOARDS",
                   ui::kQuietFill, ui::kInk, [hud] { hud->LeaderBoardsClicked(); });
    // The pair shares one caption size, small enough for the longer word.
    for (engine::UIButton* half : {share, boards})
        half->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize = 20.0f;
    engine::UIButton* menu = ui::Button(card, "Menu", ui::kBottom, {0, 28}, {360, 58}, "MENU",
                                        ui::kQuietFill, ui::kInk, [hud] { hud->LoadMainMenu(); });
    hud->gameOverItems = {replay->gameObject(), share->gameObject(), boards->gameObject(),
                          menu->gameObject()};

    // The share card: what the picture shows instead of the controls.
    GameObject* shareCard = ui::Rect(card, "ShareCard", ui::kBottom, {0, 30}, {420, 220});
    hud->shareScoreText =
        ui::Text(shareCard, "ShareScore", ui::kTop, {0, -40}, {420, 40}, "", 24, ui::kInk);
    ui::Text(shareCard, "Brand", ui::kTop, {0, -104}, {420, 52}, "QUADRELLE", 44, ui::kInk);
    engine::UIText* tagline = ui::Text(shareCard, "Tagline", ui::kTop, {0, -156}, {420, 30},
                                       "turn \xC2\xB7 flip \xC2\xB7 drop", 22, ui::kSoftInk);
    tagline->bold = false;
    shareCard->SetActive(false);
    hud->gameShareOverItems = {shareCard};
    screen->SetActive(false);
}

}  // namespace

ScoreController* BuildHud(SpawnController* board, std::shared_ptr<engine::Material> background) {
    GameObject* root = ui::Rect(nullptr, "HUD", ui::kStretch, {0, 0}, {0, 0});
    root->AddComponent<ShareUtils>();
    auto* hud = root->AddComponent<ScoreController>();
    // The HUD's scene start runs before the board's game start.
    hud->startOrder = -10;
    hud->spawnController = board;

    GameObject* bgHolder = GameObject::Create("Background", root);
    hud->bgRenderer = bgHolder->AddComponent<engine::MeshRenderer>();
    // The camera draws the gradient; this renderer only carries the shared material.
    hud->bgRenderer->material = std::move(background);
    hud->bgRenderer->SetEnabled(false);

    // The read-outs and buttons keep to a portrait column over the tower, however wide the
    // window: in a wide one the window's corners are far from the play.
    GameObject* column = ui::Rect(root, "PlayColumn", ui::kStretch, {0, 0}, {0, 0});
    column->GetComponent<engine::UIRect>()->maxAspect = ScreenAnchor::kColumnAspect;
    ReadOuts(column, hud);
    BrickPick(column, hud);
    PauseButton(column, hud, board);
    SoundButton(column, hud);
    Toasts(root, hud);
    Tutorial(root, hud);
    PauseScreen(root, hud, board);
    PauseCards(root, hud);
    GameOverScreen(root, hud, board);
    return hud;
}
