#include "menu/MainMenuHandler.h"

#include "audio/AudioManager.h"
#include "board/SpawnControllerType.h"
#include "colour/Contrast.h"
#include "colour/StackColorHandler.h"
#include "colour/ThemeColorHandler.h"
#include "data/DataManager.h"
#include "engine/input/Input.h"
#include "menu/ExitPopUpUtils.h"
#include "services/AnalyticsClient.h"
#include "services/LeaderBoardHandler.h"
#include "ui/MainDialog.h"
#include "ui/SceneId.h"
#include "ui/ShareUtils.h"

namespace {
void Show(engine::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}
bool Unlocked(int mode) {
    return DataManager::Instance()->unlockedMods[static_cast<std::size_t>(mode)];
}
}  // namespace

MainMenuHandler::MainMenuHandler() = default;
MainMenuHandler::~MainMenuHandler() = default;

// Scene start, in the order the rest of the menu relies on: the colour handlers before anything
// that colours, the lock marks before the first frame when the store is ready (or as soon as it
// is), the sound icon after the audio is loaded, and the theme last, once the demo tower has
// supplied the pieces' material.
void MainMenuHandler::Start() {
    colorHandler = std::make_unique<StackColorHandler>();
    themeColorHandler = std::make_unique<ThemeColorHandler>();

    DataManager* data = DataManager::Instance();
    if (data->Initialized()) {
        SetupModButtons();
    } else {
        setupCompleteListener = data->AddOnSetupComplete([this] { SetupModButtons(); });
    }

    // Once per process: coming back from a game does not sign in again.
    LeaderBoardHandler* leaderboard = LeaderBoardHandler::Instance();
    if (!fromGame && leaderboard) leaderboard->SignIn();

    if (AudioManager* audio = AudioManager::Instance()) {
        if (!audio->Initialized()) audio->loadResources();
        audio->PlayMenuMusic();
        audio->StopGameMusic();
    }

    if (!data->Initialized()) data->Initialize();

    CheckSetSoundIcon();

    shareUtils = gameObject()->GetComponent<ShareUtils>();
    if (shareUtils) {
        shareUtils->Reset();
        shareUtils->screenShotStartEvent.push_back([this] { PrepareForScreenShot(); });
        shareUtils->screenShotEndEvent.push_back([this] { DoneScreenShot(); });
    }

    if (analytics) analytics->LogScreen("MainMenu");

    FastSpawnClones();
    if (!spawnedPiecesClones.empty()) {
        if (auto* renderer = spawnedPiecesClones.front()->GetComponent<engine::MeshRenderer>())
            cubesMaterial = renderer->material;
    }
    SetTheme();
}

void MainMenuHandler::OnDestroy() {
    if (setupCompleteListener)
        DataManager::Instance()->RemoveOnSetupComplete(setupCompleteListener);
    setupCompleteListener = 0;
}

void MainMenuHandler::PlayGame() {
    Show(gameModContainer, true);
    Show(mainMenuContainer, false);
}

void MainMenuHandler::SelectMod(int type) {
    if (type < 0 || type >= kModeCount) return;
    // STANDARD is always playable; its flag is never read.
    if (type > 0 && !Unlocked(type)) {
        ShowUnlockLevelInfo(type);
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMenuMusic();
    fromGame = true;
    DataManager::Instance()->SetCurrentSpawnControllerType(static_cast<SpawnControllerType>(type));
    LoadScene(SceneId::GAME);
}

void MainMenuHandler::ToogleSound() {
    // One switch for both: the music follows the sound flag.
    const bool on = AudioManager::HasSound();
    AudioManager::SetSound(!on);
    AudioManager::SetMusic(!on);
    if (AudioManager* audio = AudioManager::Instance()) {
        if (AudioManager::HasMusic()) {
            audio->PlayMenuMusic();
        } else {
            audio->StopMenuMusicNow();
        }
    }
    CheckSetSoundIcon();
}

void MainMenuHandler::ShareClicked() {
    if (shareUtils) shareUtils->ScreenshotEncodeAndShare(-1);
}

void MainMenuHandler::ShowLeaderboard() {
    if (LeaderBoardHandler* leaderboard = LeaderBoardHandler::Instance())
        leaderboard->TryShowLeaderboard();
}

void MainMenuHandler::onAchievmentsClick() {
    if (LeaderBoardHandler* leaderboard = LeaderBoardHandler::Instance())
        leaderboard->ShowAchievments();
}

void MainMenuHandler::SetupModButtons() {
    const DataManager* data = DataManager::Instance();
    for (std::size_t i = 0; i < modButtons.size(); ++i) {
        if (!modButtons[i]) continue;
        const bool open = data->unlockedMods[i];
        const int best = static_cast<int>(data->GetTopScore(static_cast<int>(i)));
        if (lockMarks[i]) lockMarks[i]->SetActive(!open);
        if (unlockNotes[i]) {
            unlockNotes[i]->gameObject()->SetActive(!open);
            unlockNotes[i]->SetText(open ? std::string() : UnlockNote(static_cast<int>(i)));
        }
        if (bestTexts[i]) {
            bestTexts[i]->gameObject()->SetActive(open && best > 0);
            bestTexts[i]->SetText(open && best > 0 ? "BEST " + std::to_string(best)
                                                   : std::string());
        }
        if (open) continue;
        engine::GameObject* object = modButtons[i]->gameObject();
        // The empty second line lifts the word clear of the note under it, as the open modes'
        // titles are lifted clear of their lines.
        if (auto* label = object->GetComponent<engine::UIText>()) {
            label->SetText("LOCKED\n");
            label->color = lockedInk;
        }
        if (auto* fill = object->GetComponent<engine::UIImage>()) fill->color = lockedFill;
        if (object->childCount() > 0) object->GetChild(0)->SetActive(false);
    }
}

std::string MainMenuHandler::UnlockNote(int mode) const {
    if (mode < 1 || mode >= kModeCount) return {};
    const DataManager* data = DataManager::Instance();
    const auto index = static_cast<std::size_t>(mode);
    const int previousBest = static_cast<int>(data->GetTopScore(mode - 1));
    std::string note =
        std::to_string(data->modsScoresSteps[index]) + " in " + modeTitles[index - 1];
    // While the mode before is locked too and never scored in, its best says nothing yet.
    if (data->unlockedMods[index - 1] || previousBest > 0)
        note += " \xC2\xB7 best " + std::to_string(previousBest);
    return note;
}

void MainMenuHandler::ShowUnlockLevelInfo(int level) {
    if (!unlockInfo || level < 0 || level >= kModeCount) return;
    const bool previousOpen = level >= 1 && Unlocked(level - 1);
    const std::string& text =
        previousOpen ? unlockLevelTexts[static_cast<std::size_t>(level)] : unlockLevelTextGeneral;
    if (unlockInfoText) unlockInfoText->SetText(text);
    unlockInfoJustShown = true;
    unlockInfo->gameObject()->SetActive(true);
    unlockInfo->ShowDialog();
}

void MainMenuHandler::HideUnlockLevelInfo() {
    if (unlockInfo) unlockInfo->DismissDialog();
}

void MainMenuHandler::CheckSetSoundIcon() {
    if (toggleSoundImage) toggleSoundImage->image = soundImages[AudioManager::HasSound() ? 0 : 1];
}

void MainMenuHandler::PrepareForScreenShot() {
    for (engine::GameObject* o : gameOverItems) Show(o, false);
    for (engine::GameObject* o : gameShareOverItems) Show(o, true);
}

void MainMenuHandler::DoneScreenShot() {
    for (engine::GameObject* o : gameOverItems) Show(o, true);
    for (engine::GameObject* o : gameShareOverItems) Show(o, false);
}

void MainMenuHandler::SetTheme() {
    if (themeRoutine) return;
    themeRoutine = StartCoroutine(ThemeSequence());
}

void MainMenuHandler::StopTheme() {
    if (!themeRoutine) return;
    StopCoroutine(themeRoutine);
    themeRoutine = {};
}

engine::Routine MainMenuHandler::ThemeSequence() {
    for (;;) {
        ApplyTheme(themeColorHandler->GetNextColor());
        co_await engine::WaitForSeconds{0.03f};
    }
}

void MainMenuHandler::ApplyTheme(const std::array<engine::Color, 3>& colors) {
    themesColors = colors;
    if (bgRenderer && bgRenderer->material) {
        bgRenderer->material->SetColor("_TopColor", themesColors[0]);
        bgRenderer->material->SetColor("_BottomColor", themesColors[1]);
    }
    if (cubesMaterial) cubesMaterial->SetColor("_FogColor", themesColors[1]);
    const ThemeInks inks = ThemeInks::For(themesColors);
    if (subtitlePlate) subtitlePlate->color = inks.plate;
    if (title) title->outlineColor = engine::Color{inks.halo.r, inks.halo.g, inks.halo.b, 0.5f};
    // The band's title and the dock's row are chosen against the colour as shown, the shade
    // over it; a colour deepened for white only gets darker under the shade.
    const engine::Color shown = contrast::Over(kBandShade, themesColors[0]);
    const BandInks band = BandInks::For(shown);
    const engine::Color bandColor = band.band == shown ? themesColors[0] : band.band;
    if (bgUnlockLevel) bgUnlockLevel->color = bandColor;
    if (bgMenu) bgMenu->color = bandColor;
    for (engine::UIText* caption : dockCaptions) caption->color = band.ink;
    for (engine::UIImage* icon : dockIcons) icon->color = band.ink;
    if (unlockInfoTitle) {
        unlockInfoTitle->color = band.ink;
        unlockInfoTitle->outlineColor = band.shadow;
    }
}

void MainMenuHandler::Update() {
    UpdateMenu();
    UpdateDemo();
}

// The back key closes the dialog, else the mode panel, else goes to the exit flow (which on the
// desktop closes a dialog of its own that is open, and otherwise opens or quits); a tap
// anywhere closes the dialog, except the tap whose release opened it in this frame (a quick tap
// goes down and up within one frame).
void MainMenuHandler::UpdateMenu() {
    // A dialog already on its way out leaves the key to the panel under it.
    const bool dialogOpen = unlockInfo && unlockInfo->open();
    if (engine::Input::GetBackKeyDown()) {
        if (dialogOpen) {
            HideUnlockLevelInfo();
        } else if (gameModContainer && gameModContainer->activeSelf()) {
            Show(gameModContainer, false);
            Show(mainMenuContainer, true);
        } else if (exitPopUtils) {
            exitPopUtils->BackKey();
        }
    }
    if (engine::Input::GetPointerDown() && unlockInfo && unlockInfo->open() && !unlockInfoJustShown)
        HideUnlockLevelInfo();
    unlockInfoJustShown = false;
}
