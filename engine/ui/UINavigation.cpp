/*
 * Keeps track of one focused button for menus worked without a pointer, and moves or presses it by
 * queued actions. Navigate stores an action, except Back, which goes straight to Input; Apply then
 * rebuilds the candidates from the top scope, settles the focus and runs the queue through Act.
 * Everything shared sits in the one State behind S(), where scopes also register themselves. The
 * focus is only an address, so it has to be found among the candidates before a button is used.
 * Apply needs a finished layout, because candidates and directions are judged by the screen rects.
 */
#include "engine/ui/UINavigation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

constexpr std::size_t kMaxQueued = 16;

struct State {
    std::vector<UIFocusScope*> scopes;
    std::vector<UIButton*> candidates;
    std::array<NavAction, kMaxQueued> queue{};
    std::size_t queued = 0;
    // Compared only; looked up among the top scope's buttons before use.
    const UIButton* focused = nullptr;
    const UIFocusScope* lastTop = nullptr;
    // Starts at -1, so a world whose count is 0 or more is taken as new by the first Apply.
    int loadCount = -1;
    bool visible = false;
    UINavigation::Style style;
    UIImage outerRing;
    UIImage innerRing;
};

// A local static, so a scope constructed early still finds the state built. It must stay in place:
// RingsFor hands out pointers to the two images in it.
State& S() {
    static State state;
    static const bool reserved = [] {
        state.scopes.reserve(32);
        state.candidates.reserve(64);
        return true;
    }();
    (void)reserved;
    return state;
}

// Centre reads the rect of a candidate without a null check and relies on this test having passed.
bool Focusable(const UIButton* button) {
    if (!button->isActiveAndEnabled() || !button->interactable) return false;
    const UIRect* rect = button->gameObject()->GetComponent<UIRect>();
    return rect && rect->screenSize.x > 0.0f && rect->screenSize.y > 0.0f;
}

// Puts a parent before its children, which gives the order that Next and Previous walk. An
// inactive or destroyed object cuts off its whole subtree; a nested scope does not stop the
// descent.
void Collect(const GameObject* object, std::vector<UIButton*>& out) {
    if (!object->activeSelf() || object->destroyed()) return;
    if (UIButton* button = object->GetComponent<UIButton>(); button && Focusable(button))
        out.push_back(button);
    for (const GameObject* child : object->children()) Collect(child, out);
}

UIFocusScope* FindTop() {
    UIFocusScope* top = nullptr;
    for (UIFocusScope* scope : S().scopes) {
        if (scope->destroyed() || !scope->isActiveAndEnabled()) continue;
        // Scopes are listed in the order they were made, so >= lets the later one win a tie.
        if (!top || scope->layer >= top->layer) top = scope;
    }
    return top;
}

glm::vec2 Centre(const UIButton* button) {
    const UIRect* rect = button->gameObject()->GetComponent<UIRect>();
    return rect->screenMin + rect->screenSize * 0.5f;
}

// The candidate index of the focused button, or -1.
int FocusIndex() {
    const State& s = S();
    for (std::size_t i = 0; i < s.candidates.size(); ++i)
        if (s.candidates[i] == s.focused) return static_cast<int>(i);
    return -1;
}

// The nearest candidate whose centre lies in the direction (screen pixels, y down), or -1.
int Nearest(int from, glm::vec2 direction) {
    const State& s = S();
    const glm::vec2 c = Centre(s.candidates[static_cast<std::size_t>(from)]);
    // Swapping the components gives the perpendicular axis only for the four axis directions used
    // here: (0, -1) becomes (-1, 0). The sign is lost in the abs below.
    const glm::vec2 across(direction.y, direction.x);
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < s.candidates.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        const glm::vec2 d = Centre(s.candidates[i]) - c;
        const float along = glm::dot(d, direction);
        // Less than a pixel ahead does not count, so buttons level with this one are not reached
        // by Up or Down.
        if (along < 1.0f) continue;
        // A button 100 ahead and 10 aside scores 120 and beats one 60 ahead and 40 aside, which
        // scores 140. On equal scores the earlier candidate stays.
        const float score = along + 2.0f * std::abs(glm::dot(d, across));
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Act(NavAction action) {
    State& s = S();
    // Without candidates the ring is not switched on either.
    if (s.candidates.empty()) return;
    s.visible = true;
    const int n = static_cast<int>(s.candidates.size());
    int index = FocusIndex();
    if (index < 0) {
        // Whatever the key, the first press lands on the first button.
        s.focused = s.candidates.front();
        if (action != NavAction::Press) return;
        index = 0;
    }
    if (action == NavAction::Left || action == NavAction::Right) {
        UIButton* button = s.candidates[static_cast<std::size_t>(index)];
        if (button->onStep) {
            button->onStep(action == NavAction::Left ? -1 : 1);
            return;
        }
    }
    switch (action) {
        case NavAction::Up:
            index = Nearest(index, {0, -1});
            break;
        case NavAction::Down:
            index = Nearest(index, {0, 1});
            break;
        case NavAction::Left:
            index = Nearest(index, {-1, 0});
            break;
        case NavAction::Right:
            index = Nearest(index, {1, 0});
            break;
        case NavAction::Next:
            index = (index + 1) % n;
            break;
        case NavAction::Previous:
            // Adding n keeps the left side of % from going negative: with 4 buttons, index 0 gives
            // 3.
            index = (index + n - 1) % n;
            break;
        case NavAction::Press: {
            // Same order as a pointer press and release. Returning at once keeps the index from
            // being used again after the callbacks have run.
            UIButton* button = s.candidates[static_cast<std::size_t>(index)];
            if (button->onPointerDown) button->onPointerDown();
            button->Click();
            return;
        }
        case NavAction::Back:
            return;
    }
    // Nearest gives -1 when nothing lies that way, and the focus stays.
    if (index >= 0) s.focused = s.candidates[static_cast<std::size_t>(index)];
}

}  // namespace

UIFocusScope::UIFocusScope() {
    S().scopes.push_back(this);
}

UIFocusScope::~UIFocusScope() {
    // Keeps the order of the remaining scopes, on which ties in FindTop depend.
    std::erase(S().scopes, this);
}

void UINavigation::Navigate(NavAction action) {
    State& s = S();
    if (action == NavAction::Back) {
        // A key in use: the dialog or panel that the back key brings up shows where the focus is.
        s.visible = true;
        Input::PressBack();
        return;
    }
    // Once the queue is full, further actions are dropped until Apply empties it.
    if (s.queued < kMaxQueued) s.queue[s.queued++] = action;
}

void UINavigation::Apply() {
    State& s = S();
    const int loads = World::Get().loadCount();
    if (loads != s.loadCount) {
        // A new scene: every scope and button of the old one is gone.
        s.loadCount = loads;
        s.focused = nullptr;
        s.lastTop = nullptr;
    }
    // Comes before the queue runs, so an action in the same frame can show the ring again.
    if (Input::GetPointerDown()) s.visible = false;

    // Has to precede the restore below, or a scope switched off and on again would return to its
    // old button. Only the state at the time of Apply is seen.
    for (UIFocusScope* scope : s.scopes)
        if (!scope->isActiveAndEnabled()) scope->remembered_ = nullptr;
    UIFocusScope* top = FindTop();
    s.candidates.clear();
    if (top) Collect(top->gameObject(), s.candidates);

    // lastTop may point at a destroyed scope, so it is matched against the registered ones and
    // never followed.
    if (top != s.lastTop) {
        // The covered scope keeps its place for when it is on top again.
        for (UIFocusScope* scope : s.scopes)
            if (scope == s.lastTop && scope->isActiveAndEnabled()) scope->remembered_ = s.focused;
        s.lastTop = top;
        s.focused = nullptr;
        if (top) {
            // The remembered button may be gone or disabled by now; the check against the fresh
            // candidates sends the focus to the first one then.
            s.focused = top->remembered_;
            if (FocusIndex() < 0) s.focused = s.candidates.empty() ? nullptr : s.candidates.front();
        }
    } else if (!s.candidates.empty() && FocusIndex() < 0) {
        // The scope's buttons only now got laid out, or the focused one went away.
        s.focused = s.candidates.front();
    }

    // The bound is read anew each round, so an action queued by a button's callback still runs in
    // this pass.
    for (std::size_t i = 0; i < s.queued; ++i) Act(s.queue[i]);
    s.queued = 0;
    if (top && FocusIndex() >= 0) top->remembered_ = s.focused;
}

UIButton* UINavigation::focused() {
    const int index = FocusIndex();
    return index < 0 ? nullptr : S().candidates[static_cast<std::size_t>(index)];
}

bool UINavigation::pending() {
    return S().queued > 0;
}

bool UINavigation::visible() {
    return S().visible;
}

UIFocusScope* UINavigation::topScope() {
    return FindTop();
}

UINavigation::Style& UINavigation::style() {
    return S().style;
}

bool UINavigation::ShowsRingOn(const UIButton* button) {
    const State& s = S();
    // The null test matters: without it a rect with no button would match an empty focus.
    return s.visible && button && button == s.focused;
}

std::array<UINavigation::Ring, 2> UINavigation::RingsFor(float buttonCornerRadius) {
    State& s = S();
    // With padding 5 and width 3 the inner outline lies 5 outside the button and the outer 8; a
    // corner radius of 12 becomes 17 and 20. Both images are rewritten by each call, so an earlier
    // result changes with it.
    const float inner = s.style.padding;
    const float outer = s.style.padding + s.style.width;
    const auto make = [&](UIImage& image, Color colour, float padding) {
        image.color = Color(0.0f, 0.0f, 0.0f, 0.0f);
        image.outline = true;
        image.outlineColor = colour;
        image.outlineWidth = s.style.width;
        image.cornerRadius = buttonCornerRadius + padding;
        image.raycastTarget = false;
        return Ring{&image, padding};
    };
    return {make(s.outerRing, s.style.outer, outer), make(s.innerRing, s.style.inner, inner)};
}

void UINavigation::Reset() {
    State& s = S();
    s.queued = 0;
    s.focused = nullptr;
    // Makes the next Apply treat the top scope as newly come on top. Registered scopes and the
    // style are kept.
    s.lastTop = nullptr;
    s.visible = false;
    s.candidates.clear();
}

}  // namespace engine
