// The world: every scene object, the scene table and the frame steps that call components,
// sequences and tweens. Scenes are numbered (0 menu, 1 game) and built by functions in code.
// A load is deferred to the end of the frame; objects marked to survive loads do. Components made
// by a scene's set-up get Awake once the whole set-up has run (the first phase of scene start),
// then Start before the first frame's Update (the second phase, ordered by startOrder).
//
// One frame, as the loop drives it:
//   BeginFrame(dt): time advances; pending Starts run (ascending startOrder); Update on every
//   active component; sequences waiting for seconds or a frame resume; tweens step; LateUpdate.
//   (the app renders)
//   EndFrame(): end-of-frame sequences resume; destroyed objects go; a requested scene loads.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class World {
public:
    using SceneBuilder = std::function<void()>;

    static World& Get();

    void RegisterScene(int index, SceneBuilder builder);
    // Requests a load; it happens at the end of the current frame (or at once between frames
    // when Flush is called by the loop).
    void LoadScene(int index);
    int activeScene() const { return activeScene_; }
    bool hasPendingLoad() const { return pendingScene_ >= 0; }
    // Scene loads done so far; a change tells watchers that the scene's objects were rebuilt.
    int loadCount() const { return loadCount_; }

    void BeginFrame(float deltaTime);
    void EndFrame();
    // Applies deferred destruction and a pending load; the loop calls it before the first frame.
    void Flush();

    // Platform pause or resume, delivered to every active component.
    void ApplicationPause(bool paused);

    // Destroys every object, persistent ones too (application end, or a test's reset).
    void Shutdown();

    // Look-ups over the loaded scenes (objects of the active scene and persistent ones).
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& object : objects_) {
            if (object->destroyed()) continue;
            if (T* t = object->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    int CountObjectsOfType() const {
        int n = 0;
        for (const auto& object : objects_) {
            if (object->destroyed()) continue;
            for (const auto& c : object->components())
                if (!c->destroyed() && dynamic_cast<T*>(c.get())) ++n;
        }
        return n;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    int objectCount() const { return static_cast<int>(objects_.size()); }
    bool shuttingDown() const { return shuttingDown_; }

private:
    friend class GameObject;
    friend class Component;
    World();

    GameObject* CreateObject(std::string name, GameObject* parent);
    void DestroyObject(GameObject* object);
    void RegisterComponent(Component* component);
    void QueueStart(Component* component);
    void Wake(Component* component);
    void StartPending();
    void CollectDestroyed();
    void DoLoad(int index);
    void DestroyNow(GameObject* object);

    std::vector<std::unique_ptr<GameObject>> objects_;
    // All live components in creation order; walked by index, appended during walks.
    std::vector<Component*> components_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<std::function<void()>> sceneBuilders_;
    std::uint64_t nextCreationOrder_ = 1;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    int loadCount_ = 0;
    bool anyDestroyed_ = false;
    bool shuttingDown_ = false;
    // While a scene's set-up runs, Awake waits until every object of the scene exists, so
    // a component's first phase sees the references its scene wired.
    bool building_ = false;
    std::vector<Component*> pendingAwake_;
};

}  // namespace engine
