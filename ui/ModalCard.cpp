/*
 * Moves a card between shown, covered and down, which the shade's active flag and covered_ tell
 * apart. BuildFrame has to run first, since without a shade the card never counts as open. Closing
 * only stamps the frame; Update gives the back key up on a later one.
 */
#include "ui/ModalCard.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"
#include "ui/Palette.h"
#include "ui/UiFactory.h"

namespace {
constexpr engine::Color kShadeColor{0.05f, 0.06f, 0.1f, 0.55f};
}  // namespace

void ModalCard::BuildFrame(engine::GameObject* parent, const char* name, glm::vec2 size,
                           int focusLayer) {
    shade = ui::Panel(parent, name, ui::kStretch, {0, 0}, {0, 0}, kShadeColor)->gameObject();
    card = ui::Panel(shade, "Card", ui::kCenter, {0, 0}, size, ui::kCard, 30)->gameObject();
    card->AddComponent<engine::UIFocusScope>()->layer = focusLayer;
    shade->SetActive(false);
}

void ModalCard::Open() {
    OnOpening();
    covered_ = false;
    if (shade) shade->SetActive(true);
    HoldBackKey(true);
    closedFrame_ = 0;
}

void ModalCard::Hide() {
    if (!IsUp()) return;
    covered_ = false;
    if (shade) shade->SetActive(false);
    // Closed in frame 100, the card gives the key back in frame 101 at the earliest.
    closedFrame_ = engine::Time::frameCount;
}

void ModalCard::Close() {
    if (!IsUp()) return;
    // Down before the callback, so onClose may call Open again and the card stays up.
    Hide();
    if (onClose) onClose();
}

void ModalCard::Cover() {
    if (!IsOpen()) return;
    covered_ = true;
    shade->SetActive(false);
}

void ModalCard::Uncover() {
    if (!covered_) return;
    covered_ = false;
    if (shade) shade->SetActive(true);
}

void ModalCard::Update() {
    if (IsOpen()) {
        if (engine::Input::GetBackKeyDownFor(this)) Close();
    } else if (!covered_ && holdsBack_ && engine::Time::frameCount > closedFrame_) {
        // A frame after the close: the press that closed the card has been seen by everyone.
        HoldBackKey(false);
    }
}

void ModalCard::OnDestroy() {
    // No later Update will come to release the key.
    HoldBackKey(false);
}

void ModalCard::HoldBackKey(bool hold) {
    // Keeps takes and releases paired when Open runs twice.
    if (hold == holdsBack_) return;
    holdsBack_ = hold;
    if (hold)
        engine::Input::TakeBackKey(this);
    else
        engine::Input::ReleaseBackKey(this);
}
