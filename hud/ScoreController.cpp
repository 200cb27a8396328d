/*
 * Keeps the HUD in step with a run: it writes score, level, timer and target counts, moves between
 * play, pause, tutorial and results, and recolours the sky and widgets as the theme advances.
 * Awake hooks up the cards' callbacks, so the cards must be assigned before it runs. A run's end
 * passes through ShowEnd, which remembers the title, and ShowGameOver, which stops the theme,
 * fills the card, saves and holds its buttons for a moment; HideGameOver brings the read-outs
 * back. Two flags, tutorialOverPause_ and tutorialUnderPause_, tell the tutorial and pause screens
 * which of them to return to.
 */
#include "hud/ScoreController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/AudioManager.h"
#include "board/GameModes.h"
#include "board/SpawnController.h"
#include "colour/Contrast.h"
#include "colour/ThemeColorHandler.h"
#include "data/DataManager.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "hud/HowToPlayCard.h"
#include "hud/HudBoardLink.h"
#include "hud/SettingsCard.h"
#include "services/LeaderBoardHandler.h"
#include "ui/ConfirmCard.h"
#include "ui/MainDialog.h"
#include "ui/SceneId.h"
#include "ui/ShareUtils.h"

namespace {
void Show(engine::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}
// Overload resolution prefers the plain function for a GameObject pointer; other pointers land
// here and switch the object that owns the component. A null pointer is skipped in both, so
// callers can pass widgets that were not built.
template <class C>
void Show(C* component, bool show) {
    if (component) component->gameObject()->SetActive(show);
}
template <class C>
bool Shown(C* component) {
    return component && component->gameObject()->activeSelf();
}
// The button that an icon sits on.
engine::GameObject* ButtonOf(engine::UIImage* icon) {
    return icon ? icon->gameObject()->parent() : nullptr;
}
// Shows a toast and replays its entry animation; the animation's end switches it off again.
void PopToast(engine::GameObject* toast) {
    if (!toast) return;
    toast->SetActive(true);
    // A toast without an Animator is switched on and stays on until something else hides it.
    if (auto* anim = toast->GetComponent<engine::Animator>()) anim->SetTrigger("show");
}
void SetText(engine::UIText* text, const char* value) {
    if (text) text->SetText(value);
}
std::string Decimal(int value) {
    return std::to_string(value);
}
}  // namespace

// The link receives a reference to a controller that is still being constructed, so its
// constructor must not read members declared after boardLink_.
ScoreController::ScoreController() : boardLink_(std::make_unique<HudBoardLink>(*this)) {}
// Kept in this file, where HudBoardLink is a complete type, as deleting it through a unique_ptr
// requires.
ScoreController::~ScoreController() = default;

void ScoreController::Awake() {
    shareUtils = gameObject()->GetComponent<ShareUtils>();
    if (shareUtils) {
        shareUtils->Reset();
        shareUtils->screenShotStartEvent.push_back([this] { PrepareForScreenShot(); });
        shareUtils->screenShotEndEvent.push_back([this] { DoneScreenShot(); });
    }
    if (howToPlay) howToPlay->onClose = [this] { OnTutorialClosed(); };
    if (settingsCard) settingsCard->onClose = [this] { BackToPauseCard(); };
    if (leaveRunCard) {
        leaveRunCard->onClose = [this] { BackToPauseCard(); };
        leaveRunCard->onConfirm = [this] { LoadMainMenu(); };
    }
    // Remembers the colour the timer was built with, which UpdateTimer puts back whenever the
    // warning is off.
    if (timerText) timerColor_ = timerText->color;
    // Counted as seen only once the player closes it: a run that ends with the card up shows it
    // again next time.
    if (DataManager::HasSeenTutorialFlag() <= 0) {
        if (howToPlay)
            howToPlay->Open();
        else
            Show(tutorialImage, true);
    }
}

void ScoreController::Start() {
    themeColorHandler = std::make_unique<ThemeColorHandler>();
    CheckSetSoundIcon();
    DataManager* data = DataManager::Instance();
    if (!data->Initialized()) data->Initialize();
}

void ScoreController::SetScore(int value) {
    // Stored before UpdateBest, which reads it through ShownBest.
    score = value;
    if (scoreText) scoreText->SetText(Decimal(value));
    UpdateBest();
}

int ScoreController::ShownBest() const {
    const float stored = DataManager::Instance()->TopScore();
    // The best read-out climbs with the run: with 900 stored and a score of 950 it shows 950,
    // though the stored value stays 900 until ShowGameOver writes it.
    return std::max(score, static_cast<int>(stored));
}

void ScoreController::UpdateBest() {
    if (bestText) bestText->SetText("BEST " + Decimal(ShownBest()));
}

void ScoreController::SetLevel(int value) {
    // Compared before level is overwritten, so only a rise is announced: 3 to 4 pops a toast,
    // while 4 back to 1 just changes the number.
    if (level < value) OnNewLevel(value);
    level = value;
    if (levelText) levelText->SetText(Decimal(value));
}

void ScoreController::OnNewLevel(int newLevel) {
    // Level 1 is where a run begins, so reaching it gets no toast.
    if (newLevel < 2) return;
    if (newLevelText) {
        newLevelText->SetText("LEVEL " + Decimal(newLevel));
        PopToast(newLevelText->gameObject());
    }
}

void ScoreController::ShowTimerText() {
    Show(timerLabel, true);
    Show(timerText, true);
}

void ScoreController::UpdateTimer(int seconds) {
    if (seconds < 0 || !timerText) return;
    // Minutes and seconds of the duration; whole hours are dropped.
    const int minutes = (seconds / 60) % 60;
    // For example, 125 seconds gives 2 and 5, shown as 02:05, and 3725 seconds gives 62 % 60 = 2
    // and 5, the same text.
    const int secs = seconds % 60;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
    timerText->SetText(buffer);
    // Shown 00:04 down to 00:00: the last five seconds before time is up.
    timerWarning_ = TimerWarns(static_cast<float>(seconds));
    timerText->color = timerWarning_ ? kTimerWarnColor : timerColor_;
    engine::GameObject* object = timerText->gameObject();
    auto* rect = object->GetComponent<engine::UIRect>();
    // Cancelled before the scale is reset, since a pulse still running would write its own scale
    // over it. If time is added in mid-pulse, the text is left at its normal size; in the warning,
    // each update starts a new pulse from 1.3 down to 1.
    engine::Tweens::Cancel(object);
    if (rect) rect->scale = {1.0f, 1.0f};
    if (timerWarning_ && rect)
        engine::Tweens::Value(object, 1.3f, 1.0f, 0.35f)
            .SetEase(engine::Ease::OutQuad)
            .OnUpdate([rect](float v) {
                rect->scale = {v, v};
            });
}

void ScoreController::UpdateTimerAddAnimation(int seconds) {
    if (!textTimeAddText) return;
    textTimeAddText->SetText("+" + Decimal(seconds));
    PopToast(textTimeAddText->gameObject());
}

void ScoreController::ShowStatus(const char* text) {
    AudioManager* audio = AudioManager::Instance();
    if (audio) audio->StopGameMusic();
    SetText(timeUpText, text);
    PopToast(timeUpText ? timeUpText->gameObject() : nullptr);
    if (audio) audio->PlayGameOver();
}

void ScoreController::OnTimeUp() {
    ShowEnd("TIME'S UP");
}
void ScoreController::OnGameOver() {
    ShowEnd("GAME OVER");
}
void ScoreController::ShowEnd(const char* text) {
    // Only the pointer is kept, so the text must outlive the results screen; the literals passed
    // by OnTimeUp and OnGameOver do. ShowGameOver reads it for the card's title.
    endTitle_ = text;
    ShowStatus(endTitle_);
}

void ScoreController::UpdateBrickPickCount(int indexer, int count) {
    // An index without a counter is ignored: with three counters, 0 to 2 are accepted and -1 or 3
    // is dropped.
    if (indexer < 0 || indexer >= static_cast<int>(brickPickCounts.size())) return;
    brickPickCounts[static_cast<std::size_t>(indexer)]->SetText(Decimal(count) + "x");
}

void ScoreController::ToggleBrickPickCount(int indexer, bool show) {
    if (indexer < 0 || indexer >= static_cast<int>(brickPickCounts.size())) return;
    Show(brickPickCounts[static_cast<std::size_t>(indexer)], show);
    // The caption stays while at least one counter is on. Asking the counters afresh, instead of
    // keeping a tally, means that repeating a call with the same value can't upset the result.
    bool any = false;
    for (engine::UIText* count : brickPickCounts) any = any || Shown(count);
    Show(brickPickLabel, any);
}

void ScoreController::TogglePauseButton(bool show) {
    Show(pauseButton, show);
}

void ScoreController::ToogleSound() {
    // Sound decides for both switches: with sound on and music off, one press turns both off and
    // the next turns both on.
    const bool s = AudioManager::HasSound();
    AudioManager::SetSound(!s);
    AudioManager::SetMusic(!s);
    CheckSetSoundIcon();
}

void ScoreController::CheckSetSoundIcon() {
    if (toggleSoundImage) toggleSoundImage->image = soundImages[AudioManager::HasSound() ? 0 : 1];
}

void ScoreController::hideTutorialImage() {
    if (howToPlay)
        howToPlay->Close();
    else if (tutorialImage && tutorialImage->activeSelf())
        tutorialImage->SetActive(false);
}

bool ScoreController::TutorialShown() const {
    return tutorialImage && tutorialImage->activeSelf();
}

void ScoreController::OnTutorialClosed() {
    const int seen = DataManager::HasSeenTutorialFlag();
    // The first close turns 0 into 1, which stops Awake from opening the card again. Later closes,
    // such as those after HOW TO PLAY on the pause card, write nothing.
    if (seen <= 0) DataManager::SetSeenTutorialFlag(seen + 1);
    tutorialUnderPause_ = false;
    // Opened from the pause card, the tutorial had taken the pause screen's place, so closing it
    // brings back both the container and its dialog.
    if (tutorialOverPause_) {
        tutorialOverPause_ = false;
        Show(pauseContainer, true);
        if (pauseDialog) pauseDialog->ShowDialog();
    }
}

void ScoreController::ShowHowToPlayFromPause() {
    if (!howToPlay || !pauseContainer || !pauseContainer->activeSelf()) return;
    // Tells OnTutorialClosed to return to the pause screen, and keeps pauseApp from treating this
    // card as one that was already up during play.
    tutorialOverPause_ = true;
    if (pauseDialog) pauseDialog->DismissDialog();
    Show(pauseContainer, false);
    howToPlay->Open(false);
}

void ScoreController::ShowSettingsFromPause() {
    if (!settingsCard || !pauseContainer || !pauseContainer->activeSelf()) return;
    // Only the dialog steps aside here; the container stays active behind the settings card.
    // BackToPauseCard depends on that, because it brings the dialog back only while the container
    // is up.
    if (pauseDialog) pauseDialog->DismissDialog();
    settingsCard->Open();
}

void ScoreController::AskLeaveRun() {
    if (!leaveRunCard || !pauseContainer || !pauseContainer->activeSelf()) return;
    if (pauseDialog) pauseDialog->DismissDialog();
    leaveRunCard->Open();
}

void ScoreController::RestartFromPause() {
    if (spawnController) spawnController->ReplayClicked();
}

bool ScoreController::CardOverPause() const {
    // Covers the two cards that open with the pause container still up. HOW TO PLAY hides the
    // container instead, and TutorialShown answers for it.
    return (settingsCard && settingsCard->IsUp()) || (leaveRunCard && leaveRunCard->IsUp());
}

void ScoreController::BackToPauseCard() {
    // A card that closes after the pause has ended must not bring the dialog back over play, hence
    // the check on the container.
    if (pauseContainer && pauseContainer->activeSelf() && pauseDialog) pauseDialog->ShowDialog();
}

void ScoreController::ShowGameOver() {
    // The first game can end before its tutorial card was tapped away; it must not show
    // through the game-over card. It was not closed by the player, so it is not counted as seen.
    if (howToPlay)
        howToPlay->Hide();
    else
        Show(tutorialImage, false);
    tutorialUnderPause_ = false;
    for (auto* text : {scoreText, scoreLabel, bestText, timerLabel, timerText, levelLabel,
                       levelText, nextPieceLabel, timeUpText})
        Show(text, false);
    // Going through ToggleBrickPickCount, not Show alone, also removes the caption once the last
    // counter is off.
    for (int i = 0; i < static_cast<int>(brickPickCounts.size()); ++i)
        if (Shown(brickPickCounts[static_cast<std::size_t>(i)])) ToggleBrickPickCount(i, false);
    // Their markers are scene objects in front of the camera: they would show through the card.
    if (spawnController)
        for (engine::GameObject* marker : spawnController->brickPickShapes) Show(marker, false);
    // The sound switch would only show as a ghost through the backdrop, out of reach.
    Show(ButtonOf(toggleSoundImage), false);
    // The sequence has to stop before TintResults reads themesColors; otherwise the sky would go
    // on changing behind a card tinted for an earlier step.
    StopTheme();
    TintResults();
    // The card repeats what play said at its end; a game ended some other way is over.
    const char* title = endTitle_ ? endTitle_ : "GAME OVER";
    SetText(gameOverShareTitleOutline, title);
    SetText(gameOverShareTitleShadow, title);

    DataManager* data = DataManager::Instance();
    data->SetCurrentScore(static_cast<float>(score));
    // Only a score above the old best sets it; matching it is not a new best.
    const bool newBest = static_cast<float>(score) > data->TopScore();
    // newBest was settled before this write; asked afterwards, the score would be compared with
    // itself and never count as a new best.
    if (newBest) data->SetTopScore(static_cast<float>(score));
    Show(gameOverNewBest, newBest);
    SetText(gameOverScoreText, Decimal(score).c_str());
    SetText(gameOverLevelText, Decimal(level).c_str());
    char best[32];
    // The stored best is a float. Nine significant digits print 1234567 in full, where a plain %g
    // would give 1.23457e+06.
    std::snprintf(best, sizeof best, "%.9g", static_cast<double>(data->TopScore()));
    SetText(gameOverBestText, best);
    Show(gameOverContainer, true);
    HoldResultsInput(true);
    // A release still pending from an earlier card would free these buttons too soon, so it is
    // stopped before a new wait starts.
    StopCoroutine(resultsHoldRoutine_);
    resultsHoldRoutine_ = StartCoroutine(ReleaseResultsInput());
    if (LeaderBoardHandler* handler = LeaderBoardHandler::Instance())
        handler->UnlockAchievment(AchievmentTypes::SCORE, static_cast<float>(score), 0);
    // Runs after the current and top scores are set, so that this run's figures are in place when
    // the save happens.
    saveFailed = !data->CompleteLevel();
    // The scores stay in memory and the next game's save tries again; the player is told.
    Show(saveWarningText, saveFailed);
    int n = 0;
    // The answer comes back through n. Left at 0 it means no news, and the achievement, toast and
    // card line are skipped.
    data->CheckUnlockLevel(n);
    if (n >= 1) {
        if (LeaderBoardHandler* handler = LeaderBoardHandler::Instance())
            handler->UnlockAchievment(AchievmentTypes::LEVEL_UNLOCK, 0, n);
        PopToast(newLevelToast);
        if (newLevelToastText)
            newLevelToastText->SetText(std::string(GameModeAt(n).title) + " MODE UNLOCKED");
        // The toast is gone in moments; the card keeps the news while it is up.
        if (gameOverUnlockText)
            gameOverUnlockText->SetText(std::string(GameModeAt(n).title) + " UNLOCKED");
    }
    Show(gameOverUnlockText, n >= 1);
}

void ScoreController::HideGameOver() {
    for (auto* text : {scoreText, scoreLabel, bestText, timerLabel, timerText, levelLabel,
                       levelText, nextPieceLabel})
        Show(text, true);
    // Without this, a later game that reaches ShowGameOver without ShowEnd would repeat this run's
    // title instead of falling back to GAME OVER.
    endTitle_ = nullptr;
    UpdateBest();
    Show(ButtonOf(toggleSoundImage), true);
    // The card can be left before the hold runs out, so the wait is dropped and the buttons are
    // released here directly.
    StopCoroutine(resultsHoldRoutine_);
    resultsHoldRoutine_ = {};
    HoldResultsInput(false);
    Show(gameOverContainer, false);
}

// A button that is not interactable takes neither the focus nor a press, so keys queued for the
// card and taps on it fall through to nothing while the hold lasts.
void ScoreController::HoldResultsInput(bool hold) {
    resultsHeld_ = hold;
    for (engine::GameObject* item : gameOverItems)
        if (auto* button = item ? item->GetComponent<engine::UIButton>() : nullptr)
            button->interactable = !hold;
}

engine::Routine ScoreController::ReleaseResultsInput() {
    co_await engine::WaitForSeconds{kResultsInputHold};
    // The routine is about to finish, so its handle is cleared first; later calls to StopCoroutine
    // then get an empty handle, not a spent one.
    resultsHoldRoutine_ = {};
    HoldResultsInput(false);
    // A press that went down during the hold is not finished by its release after it.
    engine::UISystem::Reset();
}

void ScoreController::pauseApp() {
    // The pause card would show the tutorial card through it.
    if (howToPlay && howToPlay->IsOpen() && !tutorialOverPause_) {
        // Hidden without being counted as seen; the flag has unPauseApp open it again on resume.
        howToPlay->Hide();
        tutorialUnderPause_ = true;
    }
    Show(pauseButton, false);
    if (AudioManager* audio = AudioManager::Instance()) audio->PauseGameMusic();
    Show(pauseContainer, true);
    if (pauseDialog) pauseDialog->ShowDialog();
}

void ScoreController::unPauseApp() {
    Show(pauseButton, true);
    if (pauseDialog) pauseDialog->DismissDialog();
    Show(pauseContainer, false);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayGameMusic();
    if (tutorialUnderPause_ && howToPlay) howToPlay->Open();
    // Cleared on every resume, so that a tutorial put back once isn't opened again after the next
    // pause.
    tutorialUnderPause_ = false;
}

void ScoreController::checkQuit() {
    if (pauseContainer && pauseContainer->activeSelf()) {
        unPauseApp();
    } else {
        pauseApp();
    }
}

void ScoreController::LoadMainMenu() {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopGameMusic();
    // The leave-run card also leads here, after AskLeaveRun has dismissed the dialog, so it is
    // dismissed only if still active.
    if (pauseDialog && pauseDialog->gameObject()->activeSelf()) pauseDialog->DismissDialog();
    LoadScene(SceneId::MAIN_MENU);
}

void ScoreController::ResetShare() {
    if (shareUtils) shareUtils->Reset();
}

void ScoreController::PrepareForScreenShot() {
    // The share card takes the place of the buttons while the picture is taken. DoneScreenShot
    // must follow, or the results card is left without its controls.
    for (auto* o : gameOverItems) Show(o, false);
    for (auto* o : gameShareOverItems) Show(o, true);
    if (shareScoreText)
        shareScoreText->SetText("I just scored " + Decimal(score) + " points at Quadrelle");
}

void ScoreController::DoneScreenShot() {
    for (auto* o : gameOverItems) Show(o, true);
    for (auto* o : gameShareOverItems) Show(o, false);
}

void ScoreController::ShareClicked() {
    if (shareUtils) shareUtils->ScreenshotEncodeAndShare(score);
}

void ScoreController::LeaderBoardsClicked() {
    if (LeaderBoardHandler* handler = LeaderBoardHandler::Instance()) handler->TryShowLeaderboard();
}

void ScoreController::SetTheme() {
    // A second sequence running beside the first would advance the theme at twice the pace.
    if (themeRoutine) return;
    themeRoutine = StartCoroutine(ThemeSequence());
}

void ScoreController::StopTheme() {
    if (!themeRoutine) return;
    StopCoroutine(themeRoutine);
    // The empty handle is what lets SetTheme start the sequence again.
    themeRoutine = {};
}

engine::Routine ScoreController::ThemeSequence() {
    // Never ends by itself; StopTheme stops it. It uses themeColorHandler, which Start creates, so
    // SetTheme has to come after Start. A wait of 0.03 s makes at most about 33 steps a second.
    for (;;) {
        ApplyTheme(themeColorHandler->GetNextColor());
        co_await engine::WaitForSeconds{0.03f};
    }
}

void ScoreController::ApplyTheme(const std::array<engine::Color, 3>& colors) {
    // Kept beyond this call because TintResults needs the last step once the sequence has stopped.
    themesColors = colors;
    if (bgRenderer && bgRenderer->material) {
        bgRenderer->material->SetColor("_TopColor", themesColors[0]);
        bgRenderer->material->SetColor("_BottomColor", themesColors[1]);
    }
    if (cubesMaterial) cubesMaterial->SetColor("_FogColor", themesColors[1]);
    if (pauseBgImage) pauseBgImage->color = themesColors[0];
    const ThemeInks inks = ThemeInks::For(themesColors);
    // Every text drawn straight over the sky wears the theme's deep halo.
    std::vector<engine::UIText*> overSky = {
        scoreLabel, scoreText, bestText,       levelLabel,      levelText,    nextPieceLabel,
        timerLabel, timerText, brickPickLabel, textTimeAddText, newLevelText, timeUpText};
    overSky.insert(overSky.end(), brickPickCounts.begin(), brickPickCounts.end());
    for (engine::UIText* text : overSky) {
        if (!text) continue;
        text->outline = true;
        text->outlineColor = inks.halo;
    }
    if (engine::Camera* camera = engine::Camera::main()) camera->rimColor = inks.rim;
    // pauseButton is the disc's own image, while toggleSoundImage is the icon lying on its disc,
    // so the sound disc is reached through the icon's parent.
    if (pauseButton) pauseButton->color = inks.disc;
    if (engine::GameObject* sound = ButtonOf(toggleSoundImage))
        if (auto* disc = sound->GetComponent<engine::UIImage>()) disc->color = inks.disc;
}

void ScoreController::TintResults() {
    // The backdrop and the band's inks both derive from the theme's first colour, so the card
    // matches the sky's top as the run ended.
    const BandInks band = BandInks::For(themesColors[0]);
    if (gameOverBg) gameOverBg->color = themesColors[0];
    if (gameOverBg1) gameOverBg1->color = band.band;
    if (gameOverShareTitleOutline) {
        gameOverShareTitleOutline->color = band.ink;
        // In the band's own colour, the outline can't be seen against the band itself; it only
        // parts the title's letters from the shadow copy.
        gameOverShareTitleOutline->outlineColor = band.band;
    }
    if (gameOverShareTitleShadow) {
        // Its outline is the band's own colour: only the offset glyphs show.
        gameOverShareTitleShadow->color = band.shadow;
        gameOverShareTitleShadow->outlineColor = band.band;
    }
}
