/*
 * Keeps a shared list of the live UI rects, answers hit tests against their laid-out boxes, and
 * runs keyframe clips. A clip enters through AddClip, which guarantees sorted, non-empty keys;
 * sampling and playback rely on both. SetTrigger then picks a clip by name and rewinds it, and
 * LateUpdate advances the time and passes blended keys to Pose, which writes them to the rect.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {
// Built on first use, so a rect constructed during static initialisation already finds a list to
// join.
std::vector<UIRect*>& Rects() {
    static std::vector<UIRect*> rects;
    return rects;
}
}  // namespace

UIRect::UIRect() {
    Rects().push_back(this);
}

UIRect::~UIRect() {
    auto& rects = Rects();
    auto it = std::find(rects.rbegin(), rects.rend(), this);
    // A reverse iterator's base() points one past its element, so step once before converting, or
    // the rect's neighbour would be erased.
    if (it != rects.rend()) rects.erase(std::next(it).base());
}

// This is the live list itself: creating or destroying a rect while walking it invalidates the
// iterators.
const std::vector<UIRect*>& UIRect::All() {
    return Rects();
}

// The far edges are excluded, so rects that touch never both claim a point: min 10 with size 20
// takes 10 up to, but not including, 30.
bool UIRect::Contains(glm::vec2 p) const {
    return p.x >= screenMin.x && p.y >= screenMin.y && p.x < screenMin.x + screenSize.x &&
           p.y < screenMin.y + screenSize.y;
}

float UIText::PreferredWidth() const {
    return Font::Get(bold).MeasureWidth(text, fontSize);
}

// ---------------------------------------------------------------------------------------------
// Animator: one clip plays at a time; keys are sampled by straight blends between neighbours.

namespace {

UIKey Sample(const UIClip& clip, float t) {
    const auto& keys = clip.keys;
    if (t <= keys.front().time) return keys.front();
    if (t >= keys.back().time) return keys.back();
    // The early returns leave t strictly inside the clip, so both neighbours exist. With keys at 0
    // and 2, t = 0.5 gives u = 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float value, const UIKey& k) { return value < k.time; });
    const UIKey& b = *next;
    const UIKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    return {t, a.offset + (b.offset - a.offset) * u, a.scale + (b.scale - a.scale) * u,
            a.alpha + (b.alpha - a.alpha) * u, a.angle + (b.angle - a.angle) * u};
}

}  // namespace

void Animator::AddClip(UIClip clip) {
    if (clip.keys.empty()) {
        QLOG_WARN("animator clip '%s' has no keys; ignored", clip.name.c_str());
        return;
    }
    // Stable, so keys sharing a time keep their given order and act as a jump from the first to
    // the last.
    std::stable_sort(clip.keys.begin(), clip.keys.end(),
                     [](const UIKey& a, const UIKey& b) { return a.time < b.time; });
    for (auto& existing : clips_) {
        if (existing.name == clip.name) {
            // Replacing in place keeps every clip's index, so currentIndex_ stays right.
            existing = std::move(clip);
            return;
        }
    }
    clips_.push_back(std::move(clip));
}

bool Animator::HasClip(const std::string& name) const {
    return std::any_of(clips_.begin(), clips_.end(),
                       [&](const UIClip& clip) { return clip.name == name; });
}

void Animator::SetTrigger(const std::string& name) {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name != name) continue;
        current_ = name;
        currentIndex_ = static_cast<int>(i);
        time_ = 0.0f;
        playing_ = true;
        // The first key shows at once, so the frame of the trigger never shows the old pose.
        Pose(Sample(clips_[i], 0.0f));
        return;
    }
    QLOG_WARN("animator on '%s' has no clip '%s'",
              gameObject() ? gameObject()->name().c_str() : "?", name.c_str());
}

void Animator::Pose(const UIKey& key) {
    UIRect* rect = gameObject() ? gameObject()->GetComponent<UIRect>() : nullptr;
    if (!rect) return;
    // Offsets are relative to where the rect stood when the first clip started.
    if (!baseKnown_) {
        baseOffset_ = rect->anchoredPosition;
        baseKnown_ = true;
    }
    rect->anchoredPosition = baseOffset_ + key.offset;
    rect->scale = key.scale;
    rect->alpha = key.alpha;
}

void Animator::LateUpdate() {
    if (!playing_ || currentIndex_ < 0 || currentIndex_ >= static_cast<int>(clips_.size())) return;
    UIClip& clip = clips_[static_cast<std::size_t>(currentIndex_)];
    const float duration = clip.keys.back().time;
    time_ += Time::deltaTime;
    if (clip.loop) {
        // Keeps the overshoot: 2.3 in a clip of 2 goes on from 0.3. A zero duration would make
        // fmod return NaN.
        if (duration > 0.0f) time_ = std::fmod(time_, duration);
        Pose(Sample(clip, time_));
        return;
    }
    if (time_ < duration) {
        Pose(Sample(clip, time_));
        return;
    }
    Pose(clip.keys.back());
    // Cleared before the handler runs, so a trigger fired inside it stays playing.
    playing_ = false;
    // The handler may add clips or trigger another one; call a copy.
    if (clip.onEnd) {
        auto onEnd = clip.onEnd;
        onEnd();
    }
}

}  // namespace engine
