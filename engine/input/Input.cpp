/*
 * Turns raw pointer and key calls into per-frame flags and swipe deliveries, all held in static
 * state. BeginEvents comes first each frame, then the platform's calls. A release is measured
 * against the stored press and may become a swipe; swipe keys and scripts skip that test through
 * PressSwipe, and both routes meet in SendSwipe.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

std::optional<glm::vec2> RecogniseSwipe(glm::vec2 startYDown, glm::vec2 endYDown, float duration,
                                        const SwipeSettings& settings) {
    // Flips y: a move from (100, 300) to (130, 260) gives (30, 40), 50 pixels long, which passes a
    // minimum of 40. Both limits are inclusive.
    const glm::vec2 delta(endYDown.x - startYDown.x, startYDown.y - endYDown.y);
    if (duration > settings.maxDurationSeconds) return std::nullopt;
    if (glm::length(delta) < settings.minDistancePixels) return std::nullopt;
    return delta;
}

// Handlers may subscribe and unsubscribe, themselves included, from inside a delivery. The list
// is therefore never changed while it is walked: removals are marked, additions wait aside, and
// both are applied once the outermost delivery ends, so no handler is skipped, moved or destroyed
// while it runs.
int Input::SubscribeSwipe(SwipeHandler handler) {
    // Ids go on counting through Reset, so an old id does not remove a newer subscriber.
    const int id = nextId_++;
    (delivering_ > 0 ? added_ : subscribers_).push_back({id, std::move(handler)});
    return id;
}

void Input::UnsubscribeSwipe(int id) {
    for (Subscriber& s : subscribers_)
        if (s.id == id) s.removed = true;
    for (Subscriber& s : added_)
        if (s.id == id) s.removed = true;
    if (delivering_ == 0) Compact();
}

void Input::Compact() {
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.removed; });
    for (Subscriber& s : added_)
        if (!s.removed) subscribers_.push_back(std::move(s));
    added_.clear();
}

void Input::BeginEvents() {
    backDown_ = false;
    pauseDown_ = false;
    pointerDown_ = false;
    pointerUp_ = false;
}

void Input::PressBack() {
    backDown_ = true;
    Record(InputRecord::Kind::Back);
}

void Input::PressPause() {
    pauseDown_ = true;
}

void Input::PointerPressed(glm::vec2 positionYDown, double timestampSeconds) {
    Record(InputRecord::Kind::Press, positionYDown);
    lastDevice_ = InputDevice::Pointer;
    pointerDown_ = true;
    pointerHeld_ = true;
    pointerPos_ = positionYDown;
    pressPos_ = positionYDown;
    pressTime_ = timestampSeconds;
}

void Input::PointerMoved(glm::vec2 positionYDown) {
    if (pointerHeld_ && positionYDown != pointerPos_)
        Record(InputRecord::Kind::Move, positionYDown);
    pointerPos_ = positionYDown;
}

void Input::PointerReleased(glm::vec2 positionYDown, double timestampSeconds) {
    Record(InputRecord::Kind::Release, positionYDown);
    pointerUp_ = true;
    pointerPos_ = positionYDown;
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    // Subtracted as doubles before narrowing: near 100000 seconds a float moves in steps of about
    // 0.008.
    const float duration = static_cast<float>(timestampSeconds - pressTime_);
    // Sent without a record of its own, since replaying the recorded press and release produces
    // the swipe again.
    if (auto delta = RecogniseSwipe(pressPos_, positionYDown, duration, settings_))
        SendSwipe(*delta);
}

void Input::PressSwipeKey(SwipeKey key) {
    // The default minimum of 40 gives 80, so a key swipe is longer than the shortest pointer
    // swipe.
    const float d = settings_.minDistancePixels * 2.0f;
    glm::vec2 delta(0.0f);
    switch (key) {
        case SwipeKey::Left:
            delta = {-d, 0.0f};
            break;
        case SwipeKey::Right:
            delta = {d, 0.0f};
            break;
        case SwipeKey::Up:
            delta = {0.0f, d};
            break;
        case SwipeKey::Down:
            delta = {0.0f, -d};
            break;
    }
    PressSwipe(delta);
}

void Input::PressSwipe(glm::vec2 deltaYUp) {
    Record(InputRecord::Kind::Swipe, deltaYUp);
    SendSwipe(deltaYUp);
}

void Input::NotifyApplicationPause(bool paused) {
    Record(paused ? InputRecord::Kind::Pause : InputRecord::Kind::Resume);
}

void Input::SendSwipe(glm::vec2 deltaYUp) {
    const Finger finger{deltaYUp};
    ++delivering_;
    for (const Subscriber& s : subscribers_)
        if (!s.removed) s.handler(finger);
    // A handler may send another swipe, taking the depth to 2; only the return to 0 compacts, when
    // no loop is still walking the list.
    if (--delivering_ == 0) Compact();
}

void Input::ReleaseBackKey(const void* owner) {
    // Removes every entry of this owner wherever it stands, so one release undoes repeated takes.
    std::erase(backOwners_, owner);
}

// The swipe settings and the last pointer position are kept.
void Input::Reset() {
    BeginEvents();
    pointerHeld_ = false;
    lastDevice_ = InputDevice::Pointer;
    subscribers_.clear();
    backOwners_.clear();
    added_.clear();
    delivering_ = 0;
}

}  // namespace engine
