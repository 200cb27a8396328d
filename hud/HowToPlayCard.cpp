/*
 * Builds a full-window help card and runs its opening and closing. Build makes the shade, the
 * texts and the button and leaves them hidden; Open shows them with the wording for the last
 * device and takes the back key; Close goes through Hide and then calls onClose. The hold on the
 * back key outlasts the card: Hide only notes the frame, and Update releases the key in a later
 * one. That is why the component sits on the parent and not on the shade, which is switched off by
 * then.
 */
#include "hud/HowToPlayCard.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/UINavigation.h"
#include "ui/Palette.h"
#include "ui/UiFactory.h"

using engine::Color;
using engine::GameObject;
using engine::InputDevice;

namespace {
// The arrows, as UTF-8.
#define LEFT "\xE2\x86\x90"
#define UP "\xE2\x86\x91"
#define RIGHT "\xE2\x86\x92"
#define DOWN "\xE2\x86\x93"

// The arrows are macros because only literals join up like this. The three tables keep the same
// order of lines (turn, flip, drop, pause, goal), so a change of device swaps the words in place.
const HowToPlayCard::Wording kKeys{{LEFT " " RIGHT "  turn", UP "  flip", DOWN " or Space  drop",
                                    "P  pause", "Fill a layer to burst it"},
                                   "PRESS SPACE TO"};
const HowToPlayCard::Wording kPad{
    {"Stick " LEFT " " RIGHT "  turn", "Stick " UP "  flip", "Stick " DOWN " or A  drop",
     "Start  pause", "Fill a layer to burst it"},
    "PRESS A TO"};
const HowToPlayCard::Wording kTouch{
    {"Swipe left or right to turn", "Swipe up to flip", "Swipe down to drop",
     "Tap the pause button to pause", "Fill a layer to burst it"},
    "TAP TO"};
}  // namespace

const HowToPlayCard::Wording& HowToPlayCard::WordingFor(InputDevice device) {
    switch (device) {
        case InputDevice::Keyboard:
            return kKeys;
        case InputDevice::Gamepad:
            return kPad;
        case InputDevice::Pointer:
            break;
    }
    // Also the answer for a value outside the cases above.
    return kTouch;
}

HowToPlayCard* HowToPlayCard::Build(GameObject* parent, int focusLayer) {
    auto* self = parent->AddComponent<HowToPlayCard>();
    engine::UIImage* shadePanel = ui::Panel(parent, "Tutorial", ui::kStretch, {0, 0}, {0, 0},
                                            Color{0.05f, 0.06f, 0.1f, 0.55f});
    GameObject* shade = shadePanel->gameObject();
    auto* dismiss = shade->AddComponent<engine::UIButton>();
    dismiss->onClick = [self] { self->Close(); };
    // Keys and pads press the whole card away as a tap does (Return, Space, the pad's A).
    shade->AddComponent<engine::UIFocusScope>()->layer = focusLayer;
    GameObject* card =
        ui::Panel(shade, "Card", ui::kCenter, {0, 0}, {430, 440}, ui::kCard, 28)->gameObject();
    ui::Text(card, "Title", ui::kTop, {0, -28}, {400, 50}, "HOW TO PLAY", 36, ui::kInk);
    // Rows are 48 apart: the first at y -100, the last at -100 - 48 * 4 = -292. They start empty,
    // and ShowWording fills them once the hint exists too.
    for (int i = 0; i < kLines; ++i)
        self->lines[static_cast<std::size_t>(i)] =
            ui::Text(card, "Line", ui::kTop, {0, -100.0f - 48.0f * static_cast<float>(i)},
                     {400, 36}, "", 24, ui::kSoftInk);
    self->hint = ui::Text(card, "Hint", ui::kBottom, {0, 30}, {400, 34}, "", 24, ui::kInk);
    self->shade = shade;
    self->ShowWording(engine::Input::lastDevice());
    shade->SetActive(false);
    return self;
}

void HowToPlayCard::ShowWording(InputDevice device) {
    shown_ = device;
    const Wording& w = WordingFor(device);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i]) lines[i]->SetText(w.lines[i]);
    // The touch wording gives "TAP TO PLAY" or "TAP TO GO BACK".
    if (hint) hint->SetText(std::string(w.hint) + (toPlay_ ? " PLAY" : " GO BACK"));
}

void HowToPlayCard::Open(bool toPlay) {
    toPlay_ = toPlay;
    ShowWording(engine::Input::lastDevice());
    if (shade) shade->SetActive(true);
    // A card opened again before Update has released the key still holds it and must not take it
    // twice.
    if (!holdsBack_) engine::Input::TakeBackKey(this);
    holdsBack_ = true;
    closedFrame_ = 0;
}

void HowToPlayCard::Hide() {
    // A second call while hidden must not move closedFrame_ on, which would put off the release.
    if (!IsOpen()) return;
    shade->SetActive(false);
    closedFrame_ = engine::Time::frameCount;
}

void HowToPlayCard::Close() {
    if (!IsOpen()) return;
    Hide();
    // Called last, so the callback finds the card closed and may open it again.
    if (onClose) onClose();
}

void HowToPlayCard::Update() {
    if (IsOpen()) {
        if (engine::Input::lastDevice() != shown_) ShowWording(engine::Input::lastDevice());
        // Closed in frame 100, the card keeps the key for the rest of that frame and releases it
        // from frame 101 on.
        if (engine::Input::GetBackKeyDownFor(this)) Close();
    } else if (holdsBack_ && engine::Time::frameCount > closedFrame_) {
        // A frame after the close: the press that closed the card has been seen by everyone.
        engine::Input::ReleaseBackKey(this);
        holdsBack_ = false;
    }
}

void HowToPlayCard::OnDestroy() {
    // The key may still be held here, with the card open or just closed; the input must not be
    // left with a holder that is gone.
    if (holdsBack_) engine::Input::ReleaseBackKey(this);
    holdsBack_ = false;
}
