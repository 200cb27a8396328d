#include "ui/ConfirmCard.h"

#include "ui/UiFactory.h"

using engine::Color;

namespace {
constexpr Color kInk{0.16f, 0.18f, 0.24f, 1.0f};
constexpr Color kSoftInk{0.16f, 0.18f, 0.24f, 0.72f};
constexpr Color kQuietFill{0.16f, 0.18f, 0.24f, 0.12f};
}  // namespace

ConfirmCard* ConfirmCard::Build(engine::GameObject* parent, int focusLayer,
                                const Wording& wording) {
    auto* self = parent->AddComponent<ConfirmCard>();
    self->BuildFrame(parent, "Confirm", {420, 340}, focusLayer);
    engine::GameObject* card = self->card;
    ui::Text(card, "Title", ui::kTop, {0, -30}, {390, 50}, wording.title, 34, kInk);
    engine::UIText* body =
        ui::Text(card, "Text", ui::kTop, {0, -88}, {390, 34}, wording.body, 22, kSoftInk);
    body->bold = false;
    self->stayButton = ui::Button(card, "Stay", ui::kBottom, {0, 104}, {320, 62}, wording.stay,
                                  kInk, Color::White(), [self] { self->Close(); });
    self->confirmButton = ui::Button(card, "Confirm", ui::kBottom, {0, 28}, {320, 62},
                                     wording.confirm, kQuietFill, kInk, [self] {
                                         self->Hide();
                                         if (self->onConfirm) self->onConfirm();
                                     });
    return self;
}
