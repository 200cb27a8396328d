// Tweens: a float, a height, a position, a relative turn about an axis or a colour animated from a
// start to an end over a duration, with an ease curve, a per-step callback and a completion
// callback. Each tween has an owner object and is cancelled with it. Steps take the frame time;
// the last step lands exactly on the end value, whatever time is left over.
//
// Slots are pre-allocated and callbacks are stored inline, so starting tweens during play does
// not touch the heap.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/InplaceFunction.h"

namespace engine {

class GameObject;

enum class Ease : std::uint8_t { Linear, OutQuad, InOutQuad, InQuad, OutCubic, OutBack };

// The curve used when a caller does not choose one.
constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

using TweenFloatFn = InplaceFunction<void(float), 48>;
using TweenColorFn = InplaceFunction<void(const Color&), 48>;
using TweenDoneFn = InplaceFunction<void(), 48>;

// Names one started tween. Stale handles are harmless: a finished slot has another generation.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), gen_(generation) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& OnUpdate(TweenFloatFn fn);
    TweenHandle& OnUpdateColor(TweenColorFn fn);
    TweenHandle& OnComplete(TweenDoneFn fn);
    bool active() const;
    void Cancel();
    explicit operator bool() const { return active(); }

private:
    std::uint32_t slot_ = 0xFFFFFFFFu;
    std::uint32_t gen_ = 0;
};

class Tweens {
public:
    // A float from `from` to `to`; the value goes to OnUpdate.
    static TweenHandle Value(GameObject* owner, float from, float to, float duration);
    // A colour from `from` to `to`, blended per channel; the value goes to OnUpdateColor.
    static TweenHandle ValueColor(GameObject* owner, const Color& from, const Color& to,
                                  float duration);
    // The world height of target from its current value to y.
    static TweenHandle MoveY(GameObject* target, float y, float duration);
    // The world position of target from its current value to position.
    static TweenHandle Move(GameObject* target, const glm::vec3& position, float duration);
    // The local position of target.
    static TweenHandle MoveLocal(GameObject* target, const glm::vec3& position, float duration);
    // Turns target about its own axis (local frame) by degrees in total, relative to where it is.
    static TweenHandle RotateAround(GameObject* target, const glm::vec3& localAxis, float degrees,
                                    float duration);

    static void Cancel(GameObject* owner);
    static bool IsTweening(const GameObject* owner);
    static int ActiveCount();

    // Advances every tween by dt seconds; completions run in this call.
    static void Step(float dt);
    static void Clear();
};

}  // namespace engine
