/*
 * Builds UI objects in layers: Rect makes the object and its rectangle, Text and Panel each add
 * one drawable to a Rect, and Button puts click handling and a caption on a Panel. The animation
 * helpers work on an object that already exists, giving it an Animator with named clips. They only
 * register the clips; playing one by its name is left to other code.
 */
#include "ui/UiFactory.h"

#include "audio/MenuButtonListener.h"
#include "ui/ObjectDisable.h"

namespace ui {

engine::GameObject* Rect(engine::GameObject* parent, const char* name, const Anchor& anchor,
                         glm::vec2 position, glm::vec2 size) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->anchorMin = anchor.min;
    rect->anchorMax = anchor.max;
    rect->pivot = anchor.pivot;
    rect->anchoredPosition = position;
    rect->size = size;
    return object;
}

engine::UIText* Text(engine::GameObject* parent, const char* name, const Anchor& anchor,
                     glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                     engine::Color color, engine::TextAlign align) {
    auto* label = Rect(parent, name, anchor, position, size)->AddComponent<engine::UIText>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->align = align;
    return label;
}

engine::UIImage* Panel(engine::GameObject* parent, const char* name, const Anchor& anchor,
                       glm::vec2 position, glm::vec2 size, engine::Color color,
                       float cornerRadius) {
    auto* image = Rect(parent, name, anchor, position, size)->AddComponent<engine::UIImage>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    return image;
}

engine::UIButton* Button(engine::GameObject* parent, const char* name, const Anchor& anchor,
                         glm::vec2 position, glm::vec2 size, const std::string& caption,
                         engine::Color fill, engine::Color textColor,
                         std::function<void()> onClick) {
    // The corner radius is half the height, which rounds the short ends fully: a height of 100
    // gives radius 50 and a caption size of 42.
    engine::UIImage* panel = Panel(parent, name, anchor, position, size, fill, size.y * 0.5f);
    engine::GameObject* object = panel->gameObject();
    auto* button = object->AddComponent<engine::UIButton>();
    button->onClick = std::move(onClick);
    object->AddComponent<MenuButtonListener>();
    // An empty caption creates no text child. Otherwise the label is anchored to the button's
    // whole area, so it needs no size of its own.
    if (!caption.empty())
        Text(object, "Caption", kStretch, {0, 0}, {0, 0}, caption, size.y * 0.42f, textColor);
    return button;
}

// The hold time shifts only the last two keys: with hold 1.5 the toast is at full size from 0.3 to
// 1.8 s and gone at 2.1 s. A negative hold would put the fourth key before the third.
void AddToastAnimation(engine::GameObject* object, float hold) {
    auto* disable = object->AddComponent<ObjectDisable>();
    auto* anim = object->AddComponent<engine::Animator>();
    engine::UIClip clip;
    clip.name = "show";
    clip.keys = {{0.0f, {0, -10}, {0.6f, 0.6f}, 0.0f},
                 {0.18f, {0, 0}, {1.08f, 1.08f}, 1.0f},
                 {0.3f, {0, 0}, {1.0f, 1.0f}, 1.0f},
                 {0.3f + hold, {0, 0}, {1.0f, 1.0f}, 1.0f},
                 {0.6f + hold, {0, 24}, {1.0f, 1.0f}, 0.0f}};
    // The lambda keeps a plain pointer to the ObjectDisable added above, which sits on the same
    // object as the Animator that holds the clip.
    clip.onEnd = [disable] { disable->DisableObject(); };
    anim->AddClip(std::move(clip));
}

void AddPopAnimation(engine::GameObject* object) {
    auto* anim = object->AddComponent<engine::Animator>();
    engine::UIClip clip;
    clip.name = "show";
    // Overshoots to 1.1 before settling at 1.0; with no onEnd, the object stays active.
    clip.keys = {{0.0f, {0, 0}, {0.5f, 0.5f}, 0.0f},
                 {0.22f, {0, 0}, {1.1f, 1.1f}, 1.0f},
                 {0.35f, {0, 0}, {1.0f, 1.0f}, 1.0f}};
    anim->AddClip(std::move(clip));
}

void AddDialogAnimation(engine::GameObject* object) {
    auto* anim = object->AddComponent<engine::Animator>();
    engine::UIClip enter;
    enter.name = "enter";
    enter.keys = {{0.0f, {0, -30}, {0.9f, 0.9f}, 0.0f}, {0.2f, {0, 0}, {1.0f, 1.0f}, 1.0f}};
    anim->AddClip(std::move(enter));
    engine::UIClip exit;
    exit.name = "exit";
    exit.keys = {{0.0f, {0, 0}, {1.0f, 1.0f}, 1.0f}, {0.15f, {0, -30}, {0.9f, 0.9f}, 0.0f}};
    // Switching off waits for the clip's end, since doing it earlier would cut the fade short.
    exit.onEnd = [object] { object->SetActive(false); };
    anim->AddClip(std::move(exit));
}

}  // namespace ui
