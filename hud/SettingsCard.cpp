/*
 * Builds a modal card of two volume sliders and a few buttons, and keeps what it shows equal to
 * state held elsewhere: the volumes in AudioManager, fullscreen in the platform. A press, a step
 * and a drag on a slider all end in SetVolume(), which stores the value and calls Refresh(), where
 * the fills, knobs, value texts and fullscreen caption are written. Update() follows a running
 * drag and brings the card back once the controls card over it has closed.
 */
#include "hud/SettingsCard.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/MenuButtonListener.h"
#include "engine/input/Input.h"
#include "hud/HowToPlayCard.h"
#include "services/AppPlatform.h"
#include "ui/Palette.h"
#include "ui/ServiceToast.h"
#include "ui/ShareUtils.h"
#include "ui/UiFactory.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;

namespace {
// Zero alpha: the panel that takes a slider's presses stays unseen.
constexpr Color kClear{1.0f, 1.0f, 1.0f, 0.0f};

constexpr glm::vec2 kCardSize{440, 610};
// A slider's track in reference pixels; the knob's centre runs along it.
constexpr float kTrackWidth = 320.0f;
constexpr float kKnob = 30.0f;

void SetText(engine::UIText* text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

SettingsCard* SettingsCard::Build(GameObject* parent, int focusLayer, HowToPlayCard* controls,
                                  ShareUtils* share) {
    // The component sits on `parent`, while the controls built below hang under `card`. Both
    // pointers passed in are only kept, and are checked for null where they are used.
    auto* self = parent->AddComponent<SettingsCard>();
    self->controls_ = controls;
    self->share_ = share;
    // The frame comes first, since `card`, read next, is the parent of every control.
    self->BuildFrame(parent, "Settings", kCardSize, focusLayer);
    GameObject* card = self->card;
    ui::Text(card, "Title", ui::kTop, {0, -28}, {400, 50}, "SETTINGS", 38, ui::kInk);
    self->BuildSlider(Volume::Music, "MUSIC", -96);
    self->BuildSlider(Volume::Effects, "EFFECTS", -190);

    // Rows are 58 high and placed 70 apart (-296, -366, -436), which leaves a gap of 12.
    auto row = [card](const char* name, float top, const char* caption, auto onClick) {
        return ui::Button(card, name, ui::kTop, {0, top}, {360, 58}, caption, ui::kQuietFill,
                          ui::kInk, std::move(onClick));
    };
    self->fullscreenButton =
        row("Fullscreen", -296, "FULLSCREEN", [self] { self->ToggleFullscreen(); });
    // The caption is taken as the button's first child; the font size loop below relies on the
    // same order and does not check for null.
    self->fullscreenCaption =
        self->fullscreenButton->gameObject()->GetChild(0)->GetComponent<engine::UIText>();
    self->controlsButton = row("Controls", -366, "CONTROLS", [self] { self->ShowControls(); });
    self->likeButton = row("Like", -436, "LIKE QUADRELLE", [self] { self->Like(); });
    for (engine::UIButton* b : {self->fullscreenButton, self->controlsButton, self->likeButton})
        b->gameObject()->GetChild(0)->GetComponent<engine::UIText>()->fontSize = 22.0f;
    self->backButton = ui::Button(card, "Back", ui::kBottom, {0, 28}, {360, 62}, "BACK", ui::kInk,
                                  Color::White(), [self] { self->Close(); });
    return self;
}

// A caption and its value over a track with its filled part and knob. The whole row is one
// button: it takes the focus, Left and Right step it, and a press on it starts a drag.
void SettingsCard::BuildSlider(Volume which, const char* caption, float top) {
    Slider& s = sliders[static_cast<std::size_t>(which)];
    ui::Text(card, "Caption", ui::kTop, {-90, top}, {180, 30}, caption, 22, ui::kSoftInk,
             TextAlign::Left);
    s.value =
        ui::Text(card, "Value", ui::kTop, {90, top}, {180, 30}, "", 22, ui::kInk, TextAlign::Right);
    // Wider than the track by a knob at each end (320 + 2 * 30 = 380), so a knob standing at 0 or
    // 100 % can still be grabbed; VolumeAt() clamps presses beyond the track.
    engine::UIImage* hit = ui::Panel(card, "Slider", ui::kTop, {0, top - 36},
                                     {kTrackWidth + 2 * kKnob, 48}, kClear, 24);
    GameObject* object = hit->gameObject();
    s.button = object->AddComponent<engine::UIButton>();
    const int index = static_cast<int>(which);
    // The press itself sets the volume, so a tap is enough; `dragging_` tells Update() which
    // slider to go on following.
    s.button->onPointerDown = [this, index, which] {
        dragging_ = index;
        SetVolume(which, VolumeAt(which, engine::Input::pointerPosition().x));
    };
    // A step past either end is clamped in SetVolume(); the click is played all the same, after
    // the volume is set.
    s.button->onStep = [this, which](int direction) {
        SetVolume(which, VolumeOf(which) + direction * AudioManager::kVolumeStep);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonClick();
    };
    engine::UIImage* track =
        ui::Panel(object, "Track", ui::kCenter, {0, 0}, {kTrackWidth, 12}, ui::kRim, 6);
    // Track, fill and knob take no raycasts, so presses on them reach the row's button.
    track->raycastTarget = false;
    s.track = track->gameObject()->GetComponent<engine::UIRect>();
    // Held at the track's left middle, so Refresh() only has to change the fill's width.
    const ui::Anchor left{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}};
    engine::UIImage* fill =
        ui::Panel(track->gameObject(), "Fill", left, {0, 0}, {0, 12}, ui::kInk, 6);
    fill->raycastTarget = false;
    s.fill = fill->gameObject()->GetComponent<engine::UIRect>();
    engine::UIImage* knob = ui::Panel(track->gameObject(), "Knob", ui::At(0, 0.5f), {0, 0},
                                      {kKnob, kKnob}, Color::White(), kKnob * 0.5f);
    knob->outline = true;
    knob->outlineColor = ui::kInk;
    knob->outlineWidth = 3.0f;
    knob->raycastTarget = false;
    s.knob = knob->gameObject()->GetComponent<engine::UIRect>();
}

int SettingsCard::VolumeOf(Volume which) {
    return which == Volume::Music ? AudioManager::musicVolume : AudioManager::effectsVolume;
}

// The setter is called only when the clamped value differs, so a drag resting within one step does
// not set the same volume every frame. The refresh runs either way.
void SettingsCard::SetVolume(Volume which, int percent) {
    const int clamped = AudioManager::ClampVolume(percent);
    if (clamped != VolumeOf(which)) {
        if (which == Volume::Music)
            AudioManager::SetMusicVolume(clamped);
        else
            AudioManager::SetEffectsVolume(clamped);
    }
    Refresh();
}

// Without a laid-out track the current volume is returned, which also avoids a division by zero.
// On a track starting at 100 and 640 wide, x = 314 gives 214 / 640 = 0.334, rounded to 33, which
// ClampVolume() then brings to a step.
int SettingsCard::VolumeAt(Volume which, float x) const {
    const Slider& s = sliders[static_cast<std::size_t>(which)];
    if (!s.track || s.track->screenSize.x <= 0.0f) return VolumeOf(which);
    const float t = (x - s.track->screenMin.x) / s.track->screenSize.x;
    return AudioManager::ClampVolume(
        static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * 100.0f)));
}

// The escaped bytes are a middle dot in UTF-8: 80 with the mute on reads "MUTED · 80%".
std::string SettingsCard::VolumeText(int percent, bool muted) {
    const std::string value = std::to_string(percent) + "%";
    return muted ? "MUTED \xC2\xB7 " + value : value;
}

void SettingsCard::ToggleFullscreen() {
    AppPlatform& platform = AppPlatform::Current();
    const bool wanted = !platform.Fullscreen();
    // The caption follows what the platform did, never what was asked.
    if (!platform.SetFullscreen(wanted))
        ShowServiceToast(wanted ? "FULLSCREEN NOT AVAILABLE" : "CANNOT LEAVE FULLSCREEN");
    Refresh();
}

void SettingsCard::ShowControls() {
    if (!controls_) return;
    // Covered only after the null check, so a card without controls stays as it is. Update()
    // undoes this when the controls card is no longer open.
    Cover();
    controls_->Open(false);
}

void SettingsCard::Like() {
    if (share_ && !share_->LikeApp()) ShowServiceToast("COULD NOT OPEN THE PAGE");
}

void SettingsCard::OnOpening() {
    dragging_ = -1;
    // Volumes set through the other scene's card, or read at start, show as they are now.
    Refresh();
}

// Slider index and Volume value must match, as the cast below relies on it. At 80 % `along` is 320
// * 80 / 100 = 256, used both as the fill's width and as the knob's position.
void SettingsCard::Refresh() {
    const bool muted = !AudioManager::HasSound();
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        Slider& s = sliders[i];
        const int percent = VolumeOf(static_cast<Volume>(i));
        const float along = kTrackWidth * static_cast<float>(percent) / 100.0f;
        if (s.fill) s.fill->size.x = along;
        if (s.knob) s.knob->anchoredPosition.x = along;
        SetText(s.value, VolumeText(percent, muted));
    }
    SetText(fullscreenCaption,
            AppPlatform::Current().Fullscreen() ? "FULLSCREEN: ON" : "FULLSCREEN: OFF");
}

void SettingsCard::Update() {
    ModalCard::Update();
    // The controls card's closing is polled here, not announced.
    if (covered() && (!controls_ || !controls_->IsOpen())) Uncover();
    if (dragging_ >= 0) {
        // The drag ends on release or when this card closes; until then only the pointer's x
        // counts, even off the row.
        if (!IsOpen() || !engine::Input::pointerHeld()) {
            dragging_ = -1;
        } else {
            const auto which = static_cast<Volume>(dragging_);
            SetVolume(which, VolumeAt(which, engine::Input::pointerPosition().x));
        }
    }
}
