/*
 * Keeps the game objects and their components and drives them through waking, starting, updating
 * and destruction. Objects own their components while the lists here hold plain pointers, so
 * DestroyObject only sets flags and CollectDestroyed frees the memory later. A new component
 * passes through RegisterComponent, Wake and QueueStart, and StartPending then admits it to the
 * update walks. BeginFrame comes before EndFrame, whose Flush applies destruction first and a
 * requested scene after it.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

namespace engine {

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    objects_.reserve(4096);
    components_.reserve(4096);
    pendingStart_.reserve(1024);
    startBatch_.reserve(1024);
}

// Registering index 3 in an empty table makes four entries; 0 to 2 hold no builder, so LoadScene
// refuses them.
void World::RegisterScene(int index, SceneBuilder builder) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= sceneBuilders_.size())
        sceneBuilders_.resize(static_cast<std::size_t>(index) + 1);
    sceneBuilders_[static_cast<std::size_t>(index)] = std::move(builder);
}

void World::LoadScene(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sceneBuilders_.size() ||
        !sceneBuilders_[static_cast<std::size_t>(index)]) {
        QLOG_ERROR("scene %d is not registered; load ignored", index);
        return;
    }
    pendingScene_ = index;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    raw->scene_ = activeScene_;
    objects_.push_back(std::move(object));
    if (parent) raw->SetParent(parent, false);
    return raw;
}

void World::RegisterComponent(Component* component) {
    component->creationOrder_ = nextCreationOrder_++;
    components_.push_back(component);
    if (building_) {
        pendingAwake_.push_back(component);
        return;
    }
    Wake(component);
}

void World::Wake(Component* component) {
    if (component->destroyed_ || component->awoken_) return;
    component->awoken_ = true;
    component->Awake();
    // Awake may have destroyed or disabled the component, so its state is read afresh. One that is
    // inactive here gets neither OnEnable nor a queued Start yet.
    if (!component->destroyed_ && component->isActiveAndEnabled()) {
        component->enableDelivered_ = true;
        QueueStart(component);
        component->OnEnable();
    }
}

void World::QueueStart(Component* component) {
    if (component->started_ || component->queuedStart_) return;
    component->queuedStart_ = true;
    pendingStart_.push_back(component);
}

void World::StartPending() {
    // Starts queued while starting are run in a further batch of the same frame.
    while (!pendingStart_.empty()) {
        // Swapping empties the pending list before any Start runs, so components queued by a Start
        // go to the next round and never grow the vector being walked.
        startBatch_.swap(pendingStart_);
        pendingStart_.clear();
        // Creation order settles ties: with startOrder 2, 2 and 1 created in that order, the third
        // starts first, then the first, then the second.
        std::sort(startBatch_.begin(), startBatch_.end(), [](Component* a, Component* b) {
            if (a->startOrder != b->startOrder) return a->startOrder < b->startOrder;
            return a->creationOrder_ < b->creationOrder_;
        });
        for (Component* c : startBatch_) {
            // Cleared even when the component is skipped below, so that one disabled before its
            // turn can be queued again later.
            c->queuedStart_ = false;
            if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
        startBatch_.clear();
    }
}

void World::BeginFrame(float deltaTime) {
    Time::deltaTime = deltaTime;
    Time::time += deltaTime;
    ++Time::frameCount;

    StartPending();
    // Components added during the walk are appended and start next frame.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) c->Update();
    }
    RoutineScheduler::StepFrame(Time::time, Time::frameCount);
    Tweens::Step(deltaTime);
    // Counted again, so components added since the Update walk are in range, but those still
    // waiting for Start fail the started_ test.
    const std::size_t m = components_.size();
    for (std::size_t i = 0; i < m; ++i) {
        Component* c = components_[i];
        if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
}

void World::EndFrame() {
    RoutineScheduler::StepEndOfFrame(Time::frameCount);
    Flush();
}

void World::Flush() {
    if (anyDestroyed_) CollectDestroyed();
    if (pendingScene_ >= 0) {
        const int index = pendingScene_;
        // Cleared before the load, so a LoadScene call made by the set-up or an Awake is kept for
        // the next Flush.
        pendingScene_ = -1;
        DoLoad(index);
    }
}

void World::ApplicationPause(bool paused) {
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c->destroyed_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

// Marks the object, its components and its whole subtree but calls no hooks; a repeated call
// returns at once.
void World::DestroyObject(GameObject* object) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    for (auto& c : object->components_) c->destroyed_ = true;
    for (GameObject* child : object->children_) DestroyObject(child);
    anyDestroyed_ = true;
}

void World::DestroyNow(GameObject* object) {
    // Hooks first, then the sequences and tweens the object owned.
    for (auto& c : object->components_) {
        // OnDisable pairs with a delivered OnEnable, while OnDestroy goes out even to a component
        // that never awoke.
        if (c->awoken_ && c->enableDelivered_) {
            c->enableDelivered_ = false;
            c->OnDisable();
        }
        c->OnDestroy();
        RoutineScheduler::StopAll(c.get());
    }
    Tweens::Cancel(object);
}

void World::CollectDestroyed() {
    anyDestroyed_ = false;
    // Hooks may destroy further objects; keep collecting until none are left.
    for (int pass = 0; pass < 8; ++pass) {
        bool found = false;
        // Hooks may add objects, so the size is read at each step. If object 5's hook destroys
        // object 2, this pass has gone by it and the next one finds it; hooksDelivered_ keeps
        // object 5 from being called twice.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (o->destroyed_ && !o->hooksDelivered_) {
                found = true;
                DestroyNow(o);
                o->hooksDelivered_ = true;
            }
        }
        if (!found && !anyDestroyed_) break;
        anyDestroyed_ = false;
    }
    // Detach survivors from destroyed parents' lists, and destroyed children from live parents.
    for (auto& up : objects_) {
        GameObject* o = up.get();
        if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_) {
            auto& siblings = o->parent_->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), o));
            o->parent_ = nullptr;
        }
    }
    // The pointer lists are purged first, since their tests read components that are freed along
    // with the objects below.
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void World::DoLoad(int index) {
    for (auto& up : objects_)
        if (!up->persistent_) DestroyObject(up.get());
    CollectDestroyed();
    // Set before the set-up runs, because CreateObject stamps new objects with it.
    activeScene_ = index;
    ++loadCount_;
    building_ = true;
    sceneBuilders_[static_cast<std::size_t>(index)]();
    building_ = false;
    // Awake may add components; those wake at once.
    std::vector<Component*> batch;
    batch.swap(pendingAwake_);
    for (Component* c : batch) Wake(c);
}

void World::Shutdown() {
    shuttingDown_ = true;
    for (auto& up : objects_) DestroyObject(up.get());
    CollectDestroyed();
    RoutineScheduler::Clear();
    Tweens::Clear();
    pendingStart_.clear();
    // The scene table and load count stay, so a registered scene can be loaded again afterwards.
    activeScene_ = -1;
    pendingScene_ = -1;
    shuttingDown_ = false;
}

}  // namespace engine
