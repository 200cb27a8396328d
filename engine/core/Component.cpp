/*
 * Turns a component's own flag and its object's activity into enable and disable hooks, and hands
 * coroutine requests to the scheduler with the component as owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake or after destruction only the flag changes and no hook runs.
    if (!awoken_ || destroyed_) return;
    const bool want = enabled_ && gameObject_->activeInHierarchy();
    if (want != enableDelivered_) {
        // Recorded before the hook runs, so a SetEnabled call made inside the hook compares
        // against the new state.
        enableDelivered_ = want;
        if (want) {
            World::Get().QueueStart(this);
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return RoutineScheduler::Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    RoutineScheduler::Stop(handle);
}

void Component::StopAllCoroutines() {
    RoutineScheduler::StopAll(this);
}

}  // namespace engine
