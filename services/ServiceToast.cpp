#include "services/ServiceToast.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "hud/UiFactory.h"

namespace {

constexpr engine::Color kInk{0.16f, 0.18f, 0.24f, 1.0f};
constexpr engine::Color kSoftInk{0.16f, 0.18f, 0.24f, 0.7f};
// Opaque, with a quiet rim that keeps the plate apart from the palest skies.
constexpr engine::Color kCard{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kRim{0.16f, 0.18f, 0.24f, 0.16f};
// Above the scene's own screens and the service screens.
constexpr int kToastOrder = 2000;
// From the window's top: the menu keeps its buttons in the dock at the bottom and the game-over
// card its own below the card's band, which starts 150 down; the game's own top row of buttons
// is hidden while either of them shows a toast.
constexpr float kToastTop = 24.0f;

class ToastMarker : public engine::Component {
public:
    static inline ToastMarker* current = nullptr;
    engine::UIText* line = nullptr;
    engine::UIText* detail = nullptr;

protected:
    void Awake() override { current = this; }
    void OnDestroy() override {
        if (current == this) current = nullptr;
    }
};

// Shrinks a text until it fits its width.
void Fit(engine::UIText* text, float width) {
    const float preferred = text->PreferredWidth();
    if (preferred > width) text->fontSize *= width / preferred;
}

}  // namespace

void ShowServiceToast(const std::string& line, const std::string& detail) {
    if (ToastMarker::current) engine::GameObject::Destroy(ToastMarker::current->gameObject());
    const float height = detail.empty() ? 64.0f : 86.0f;
    engine::UIImage* pill =
        ui::Panel(nullptr, "ServiceToast", ui::kTop, {0, -kToastTop}, {480, height}, kCard, 30);
    pill->outline = true;
    pill->outlineColor = kRim;
    pill->outlineWidth = 1.5f;
    engine::GameObject* toast = pill->gameObject();
    toast->GetComponent<engine::UIRect>()->order = kToastOrder;
    // A toast only informs; taps go through to what lies under it.
    pill->raycastTarget = false;
    auto* marker = toast->AddComponent<ToastMarker>();
    marker->line = ui::Text(toast, "Line", ui::kTop, {0, detail.empty() ? -16.0f : -12.0f},
                            {450, 32}, line, 22, kInk);
    Fit(marker->line, 450);
    if (!detail.empty()) {
        marker->detail = ui::Text(toast, "Detail", ui::kTop, {0, -48}, {450, 26}, detail, 17,
                                  kSoftInk);
        marker->detail->bold = false;
        Fit(marker->detail, 450);
    }
    auto* anim = toast->AddComponent<engine::Animator>();
    engine::UIClip clip;
    clip.name = "show";
    clip.keys = {{0.0f, {0, -16}, {0.9f, 0.9f}, 0.0f},
                 {0.2f, {0, 0}, {1.0f, 1.0f}, 1.0f},
                 {3.0f, {0, 0}, {1.0f, 1.0f}, 1.0f},
                 {3.4f, {0, 10}, {1.0f, 1.0f}, 0.0f}};
    clip.onEnd = [toast] { engine::GameObject::Destroy(toast); };
    anim->AddClip(std::move(clip));
    anim->SetTrigger("show");
}

bool ServiceToastShown(std::string* line, std::string* detail) {
    ToastMarker* t = ToastMarker::current;
    if (!t || t->gameObject()->destroyed()) return false;
    if (line) *line = t->line ? t->line->text : "";
    if (detail) *detail = t->detail ? t->detail->text : "";
    return true;
}
