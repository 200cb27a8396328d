/*
 * Animates numbers, colours, positions and turns over time, using pooled slots that handles name
 * by index and generation. A starter takes a slot through Begin, fills in its end values and
 * returns a handle for setting the easing and callbacks. Step then advances the running slots,
 * applies the eased values and runs completions. Ending a tween only marks its slot; the index
 * stays in the active list until Step compacts that list and frees it. All of this shares one
 * unlocked pool, so calls must not overlap between threads.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

enum class Kind : std::uint8_t { Value, ColorValue, MoveY, Move, MoveLocal, Rotate };

// The kind decides which parts of from and to count: Value uses x, MoveY uses y, the other moves
// use xyz, ColorValue uses all four as r, g, b, a, and Rotate keeps its total degrees in to.x.
struct Slot {
    std::uint32_t generation = 0;
    bool active = false;
    Kind kind = Kind::Value;
    Ease ease = kDefaultEase;
    GameObject* owner = nullptr;
    double elapsed = 0.0;
    float duration = 0.0f;
    glm::vec4 from{0.0f};
    glm::vec4 to{0.0f};
    float applied = 0.0f;  // degrees turned so far (relative turns)
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    TweenFloatFn onUpdate;
    TweenColorFn onUpdateColor;
    TweenDoneFn onComplete;
};

// Slots live in fixed chunks that never move, so a callback that starts tweens while it runs
// cannot pull its own storage away.
class SlotStore {
public:
    static constexpr std::uint32_t kChunk = 1024;
    Slot& operator[](std::uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(chunks_.size()) * kChunk; }
    void Grow() { chunks_.push_back(std::make_unique<Slot[]>(kChunk)); }

private:
    std::vector<std::unique_ptr<Slot[]>> chunks_;
};

struct Pool {
    Pool() {
        freeList.reserve(8192);
        active.reserve(8192);
        AddChunk();
    }
    void AddChunk() {
        const std::uint32_t old = slots.size();
        slots.Grow();
        // Pushed from the highest index down, so the lowest is taken first: the first chunk pushes
        // 1023 to 0 and Begin pops 0.
        for (std::uint32_t i = slots.size(); i-- > old;) freeList.push_back(i);
    }
    SlotStore slots;
    std::vector<std::uint32_t> freeList;
    std::vector<std::uint32_t> active;  // in start order
    bool stepping = false;
    // Time past the end of the tween whose completion is running; a tween started from that
    // completion begins with it, so chains keep exact time.
    double carry = 0.0;
};

Pool& P() {
    static Pool pool;
    return pool;
}

// Takes a free slot and appends it to the active list, where the starters pick it up again as
// active.back(). from, to and axis keep the values of the slot's last use, so each starter must
// set the parts its kind reads.
TweenHandle Begin(Kind kind, GameObject* owner, float duration) {
    Pool& p = P();
    if (p.freeList.empty()) p.AddChunk();
    const std::uint32_t index = p.freeList.back();
    p.freeList.pop_back();
    Slot& s = p.slots[index];
    s.active = true;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.owner = owner;
    // Outside a completion carry is 0. If a 0.1 s tween ends at 0.12 s elapsed, one started from
    // its completion begins at 0.02 s.
    s.elapsed = p.stepping ? p.carry : 0.0;
    // A negative duration becomes 0, which ends the tween on its first step.
    s.duration = std::max(duration, 0.0f);
    s.applied = 0.0f;
    s.onUpdate = nullptr;
    s.onUpdateColor = nullptr;
    s.onComplete = nullptr;
    p.active.push_back(index);
    return TweenHandle(index, s.generation);
}

// Gives null for a handle whose tween has ended, even when the slot already serves another tween,
// because Finish raised the generation.
Slot* Find(std::uint32_t slot, std::uint32_t gen) {
    Pool& p = P();
    if (slot >= p.slots.size()) return nullptr;
    Slot& s = p.slots[slot];
    return (s.active && s.generation == gen) ? &s : nullptr;
}

// Ends a tween without calling onComplete. The index is left in the active list, so callers may do
// this while walking that list; freeing it here could list one slot twice.
void Finish(std::uint32_t index) {
    Slot& s = P().slots[index];
    s.active = false;
    ++s.generation;
    s.onUpdate = nullptr;
    s.onUpdateColor = nullptr;
    s.onComplete = nullptr;
}

// Applies the tween at eased fraction e (1 exactly on the last step).
void Apply(Slot& s, float e, bool last) {
    switch (s.kind) {
        case Kind::Value: {
            const float v = last ? s.to.x : s.from.x + (s.to.x - s.from.x) * e;
            if (s.onUpdate) s.onUpdate(v);
            break;
        }
        case Kind::ColorValue: {
            const glm::vec4 v = last ? s.to : s.from + (s.to - s.from) * e;
            if (s.onUpdateColor) s.onUpdateColor(Color(v.x, v.y, v.z, v.w));
            break;
        }
        case Kind::MoveY: {
            // x and z are read afresh on each step, so another tween or game code can move the
            // object sideways meanwhile.
            glm::vec3 pos = s.owner->position();
            pos.y = last ? s.to.y : s.from.y + (s.to.y - s.from.y) * e;
            s.owner->SetPosition(pos);
            if (s.onUpdate) s.onUpdate(pos.y);
            break;
        }
        case Kind::Move:
        case Kind::MoveLocal: {
            const glm::vec3 a(s.from);
            const glm::vec3 b(s.to);
            const glm::vec3 v = last ? b : a + (b - a) * e;
            if (s.kind == Kind::Move) {
                s.owner->SetPosition(v);
            } else {
                s.owner->SetLocalPosition(v);
            }
            // Both moves report the eased fraction, unlike MoveY, which reports the height it set.
            if (s.onUpdate) s.onUpdate(e);
            break;
        }
        case Kind::Rotate: {
            const float total = s.to.x;
            const float target = last ? total : total * e;
            // Turns only by the difference from the last step, so other rotations of the object
            // are kept. For 90 degrees, an eased 0.5 turns 45 and the last step turns the other
            // 45; an ease that overshoots gives negative differences on its way back.
            s.owner->Rotate(s.axis, target - s.applied, Space::Self);
            s.applied = target;
            if (s.onUpdate) s.onUpdate(target);
            break;
        }
    }
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Both halves meet at t = 0.5: 2 * 0.25 = 0.5 and -1 + 3 * 0.5 = 0.5.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            // Starts at 0 and ends at 1 but passes 1 on the way: t = 0.5 gives about 1.09. Users
            // of the eased value must accept results above 1.
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// The setters quietly do nothing once the tween has ended, and return the handle so that calls can
// be chained.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (Slot* s = Find(slot_, gen_)) s->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(TweenFloatFn fn) {
    if (Slot* s = Find(slot_, gen_)) s->onUpdate = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnUpdateColor(TweenColorFn fn) {
    if (Slot* s = Find(slot_, gen_)) s->onUpdateColor = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(TweenDoneFn fn) {
    if (Slot* s = Find(slot_, gen_)) s->onComplete = std::move(fn);
    return *this;
}
bool TweenHandle::active() const {
    return Find(slot_, gen_) != nullptr;
}
// Drops the tween where it stands: the value does not jump to its end and onComplete is not
// called.
void TweenHandle::Cancel() {
    if (Find(slot_, gen_)) Finish(slot_);
}

TweenHandle Tweens::Value(GameObject* owner, float from, float to, float duration) {
    TweenHandle h = Begin(Kind::Value, owner, duration);
    // Begin has just appended this slot, so it is the last active one; nothing may start another
    // tween in between.
    Slot& s = P().slots[P().active.back()];
    s.from.x = from;
    s.to.x = to;
    return h;
}

TweenHandle Tweens::ValueColor(GameObject* owner, const Color& from, const Color& to,
                               float duration) {
    TweenHandle h = Begin(Kind::ColorValue, owner, duration);
    Slot& s = P().slots[P().active.back()];
    s.from = glm::vec4(from.r, from.g, from.b, from.a);
    s.to = glm::vec4(to.r, to.g, to.b, to.a);
    return h;
}

TweenHandle Tweens::MoveY(GameObject* target, float y, float duration) {
    TweenHandle h = Begin(Kind::MoveY, target, duration);
    Slot& s = P().slots[P().active.back()];
    // The start height is taken now, not at the first step, so a later move of the object does not
    // change the path.
    s.from.y = target->position().y;
    s.to.y = y;
    return h;
}

TweenHandle Tweens::Move(GameObject* target, const glm::vec3& position, float duration) {
    TweenHandle h = Begin(Kind::Move, target, duration);
    Slot& s = P().slots[P().active.back()];
    s.from = glm::vec4(target->position(), 0.0f);
    s.to = glm::vec4(position, 0.0f);
    return h;
}

TweenHandle Tweens::MoveLocal(GameObject* target, const glm::vec3& position, float duration) {
    TweenHandle h = Begin(Kind::MoveLocal, target, duration);
    Slot& s = P().slots[P().active.back()];
    s.from = glm::vec4(target->localPosition(), 0.0f);
    s.to = glm::vec4(position, 0.0f);
    return h;
}

TweenHandle Tweens::RotateAround(GameObject* target, const glm::vec3& localAxis, float degrees,
                                 float duration) {
    TweenHandle h = Begin(Kind::Rotate, target, duration);
    Slot& s = P().slots[P().active.back()];
    s.axis = localAxis;
    // The total is kept in degrees rather than as an end orientation, so turns of 360 or more are
    // carried out in full.
    s.to.x = degrees;
    return h;
}

void Tweens::Cancel(GameObject* owner) {
    Pool& p = P();
    for (std::uint32_t index : p.active) {
        Slot& s = p.slots[index];
        // The active test skips slots that have finished but are still listed until the next
        // compaction; they keep their old owner.
        if (s.active && s.owner == owner) Finish(index);
    }
}

bool Tweens::IsTweening(const GameObject* owner) {
    Pool& p = P();
    for (std::uint32_t index : p.active) {
        const Slot& s = p.slots[index];
        if (s.active && s.owner == owner) return true;
    }
    return false;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (std::uint32_t index : P().active) n += P().slots[index].active ? 1 : 0;
    return n;
}

void Tweens::Step(float dt) {
    Pool& p = P();
    p.stepping = true;
    // The walk goes by index up to this fixed count because callbacks may append to the list and
    // make it reallocate.
    const std::size_t n = p.active.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t index = p.active[i];
        Slot* s = &p.slots[index];
        if (!s->active) continue;
        s->elapsed += dt;
        // Within a microsecond of the end counts as the end, so 9 steps of 1/60 s finish 0.15 s.
        const bool last = s->duration <= 0.0f || s->elapsed + 1e-6 >= s->duration;
        const float t = last ? 1.0f : static_cast<float>(s->elapsed / s->duration);
        // Apply runs the caller's onUpdate, which may cancel tweens. The generation is noted
        // first, so a tween ended there does not complete as well.
        const std::uint32_t gen = s->generation;
        Apply(*s, last ? 1.0f : Evaluate(s->ease, t), last);
        if (last && s->active && s->generation == gen) {
            // Moved out before Finish clears it. The slot is finished before the call, so the
            // completion already sees this tween as ended and can start the next one on the same
            // owner.
            TweenDoneFn done = std::move(s->onComplete);
            const double leftover = std::max(0.0, s->elapsed - s->duration);
            Finish(index);
            p.carry = leftover;
            if (done) done();
            // Reset so that a tween started from a later onUpdate in this step begins at 0.
            p.carry = 0.0;
        }
    }
    p.stepping = false;
    // Drop finished entries. Tweens started during this step were appended past the walk and
    // take their first step in the next one.
    std::size_t out = 0;
    for (std::size_t i = 0; i < p.active.size(); ++i) {
        const std::uint32_t index = p.active[i];
        Slot& s = p.slots[index];
        if (s.active) {
            // Survivors move down in place and keep their start order, which is also the order in
            // which they are applied.
            p.active[out++] = index;
        } else {
            p.freeList.push_back(index);
        }
    }
    p.active.resize(out);
}

void Tweens::Clear() {
    Pool& p = P();
    for (std::uint32_t index : p.active)
        if (p.slots[index].active) Finish(index);
    // With every slot finished, this step calls no callback; it only empties the active list and
    // returns the slots to the free list.
    Step(0.0f);
}

}  // namespace engine
