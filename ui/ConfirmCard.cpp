/*
 * Builds the card once, hidden, and wires its two buttons: one closes it, the other hides it and
 * then runs the caller's callback.
 */
#include "ui/ConfirmCard.h"

#include "ui/Palette.h"
#include "ui/UiFactory.h"

using engine::Color;

ConfirmCard* ConfirmCard::Build(engine::GameObject* parent, int focusLayer,
                                const Wording& wording) {
    auto* self = parent->AddComponent<ConfirmCard>();
    self->BuildFrame(parent, "Confirm", {420, 340}, focusLayer);
    engine::GameObject* card = self->card;
    ui::Text(card, "Title", ui::kTop, {0, -30}, {390, 50}, wording.title, 34, ui::kInk);
    engine::UIText* body =
        ui::Text(card, "Text", ui::kTop, {0, -88}, {390, 34}, wording.body, 22, ui::kSoftInk);
    body->bold = false;
    self->stayButton = ui::Button(card, "Stay", ui::kBottom, {0, 104}, {320, 62}, wording.stay,
                                  ui::kInk, Color::White(), [self] { self->Close(); });
    // Measured from the card's bottom edge, this button spans 28 to 90 (28 + 62), which leaves a
    // gap of 14 below the other button at 104.
    self->confirmButton = ui::Button(card, "Confirm", ui::kBottom, {0, 28}, {320, 62},
                                     wording.confirm, ui::kQuietFill, ui::kInk, [self] {
                                         self->Hide();
                                         // Read at the press, not at build time, so it can be set
                                         // after Build returns; while it is empty the press just
                                         // hides the card.
                                         if (self->onConfirm) self->onConfirm();
                                     });
    return self;
}
