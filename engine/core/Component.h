// Base of everything that attaches to a scene object. The world calls the hooks: Awake when the
// component is added, Start once before its first Update (lower startOrder first within a batch),
// Update and LateUpdate each frame while active and enabled, OnEnable/OnDisable on changes of that
// state, OnDestroy when the owner goes, OnApplicationPause when the platform pauses or resumes.
// Timed sequences started here end with the component.
#pragma once

#include <cstdint>

#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class World;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return gameObject_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Components of one start batch start in ascending order of this value (then in order of
    // creation). A scene's set-up uses it to start one component before another.
    int startOrder = 0;

    // Starts a timed sequence owned by this component. The body runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    bool awoken_ = false;
    // Whether OnEnable was the last of the two enable hooks delivered.
    bool enableDelivered_ = false;
    // Queued for Start in the next start batch.
    bool queuedStart_ = false;
    std::uint64_t creationOrder_ = 0;
};

}  // namespace engine
