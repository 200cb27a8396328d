#include "ui/ServiceToast.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "ui/Palette.h"
#include "ui/UiFactory.h"

namespace {

// Above the scene's own screens and the service screens.
constexpr int kToastOrder = 2000;
// From the window's top: the menu keeps its buttons in the dock at the bottom and the game-over
// card its own below the card's band, which starts 150 down; the game's own top row of buttons
// is hidden while either of them shows a toast.
constexpr float kToastTop = 24.0f;
// The least size of the toast's texts in window pixels.
constexpr float kMinTextPixels = 14.0f;

class ToastMarker : public engine::Component {
public:
    static inline ToastMarker* current = nullptr;
    engine::UIText* line = nullptr;
    engine::UIText* detail = nullptr;
    // The two lines as given (the drawn detail may be broken over lines).
    std::string lineText, detailText;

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

// Breaks a detail too wide for its line before a '/' or at a space (a path, a sentence), into
// at most three lines; gives their count.
int BreakDetail(engine::UIText* text, float width) {
    const engine::Font& font = engine::Font::Get(text->bold);
    const std::string whole = text->text;
    std::string out, line;
    int lines = 1;
    std::size_t i = 0;
    while (i < whole.size()) {
        // The next piece: up to and including a space, or up to the next '/'.
        std::size_t end = whole.find_first_of(" /", i + 1);
        if (end != std::string::npos && whole[end] == ' ') ++end;
        if (end == std::string::npos) end = whole.size();
        const std::string piece = whole.substr(i, end - i);
        i = end;
        if (!line.empty() && lines < 3 && font.MeasureLine(line + piece, text->fontSize) > width) {
            out += line + "\n";
            ++lines;
            line = piece[0] == ' ' ? piece.substr(1) : piece;
        } else {
            line += piece;
        }
    }
    text->text = out + line;
    return lines;
}

}  // namespace

void ShowServiceToast(const std::string& line, const std::string& detail) {
    if (ToastMarker::current) engine::GameObject::Destroy(ToastMarker::current->gameObject());
    // On a small window the type keeps kMinTextPixels and the plate widens into the room.
    glm::ivec2 window = engine::UISystem::windowSize();
    if (window.x <= 0 || window.y <= 0) window = {540, 960};
    const float k = engine::UISystem::ScaleFactor(window.x, window.y);
    const float floor = kMinTextPixels / k;
    const float lineSize = std::max(22.0f, floor + 4.0f), detailSize = std::max(17.0f, floor);
    const float width = std::clamp(480.0f * detailSize / 17.0f, 480.0f,
                                   std::max(480.0f, static_cast<float>(window.x) / k - 24.0f));
    const float inner = width - 30.0f;

    // Opaque, with a quiet rim that keeps the plate apart from the palest skies.
    engine::UIImage* pill =
        ui::Panel(nullptr, "ServiceToast", ui::kTop, {0, -kToastTop}, {width, 64}, ui::kCard, 30);
    pill->outline = true;
    pill->outlineColor = ui::kRim;
    pill->outlineWidth = 1.5f;
    engine::GameObject* toast = pill->gameObject();
    auto* rect = toast->GetComponent<engine::UIRect>();
    rect->order = kToastOrder;
    // A toast only informs; taps go through to what lies under it.
    pill->raycastTarget = false;
    auto* marker = toast->AddComponent<ToastMarker>();
    marker->lineText = line;
    marker->detailText = detail;
    const float lineHeight = lineSize * 1.45f;
    marker->line = ui::Text(toast, "Line", ui::kTop, {0, -12.0f}, {inner, lineHeight}, line,
                            lineSize, ui::kInk);
    Fit(marker->line, inner);
    float height = 24.0f + lineHeight;
    if (!detail.empty()) {
        marker->detail =
            ui::Text(toast, "Detail", ui::kTop, {0, -12.0f - lineHeight},
                     {inner, detailSize * 1.3f}, detail, detailSize, ui::kToastSoftInk);
        marker->detail->bold = false;
        const int lines = BreakDetail(marker->detail, inner);
        const float detailHeight = detailSize * 1.3f * static_cast<float>(lines);
        marker->detail->gameObject()->GetComponent<engine::UIRect>()->size.y = detailHeight;
        Fit(marker->detail, inner);
        height += detailHeight;
    }
    rect->size.y = std::max(64.0f, height);
    // A line alone stands in the plate's middle.
    if (detail.empty())
        marker->line->gameObject()->GetComponent<engine::UIRect>()->anchoredPosition.y =
            -0.5f * (rect->size.y - lineHeight);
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
    if (line) *line = t->lineText;
    if (detail) *detail = t->detailText;
    return true;
}
