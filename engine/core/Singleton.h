// Base of the long-lived service components (audio, game service). Instance finds the one
// component of type T in the loaded scenes, or creates it on its own object that survives scene
// loads. Once any T has been destroyed (its scene unloaded, or the application ending), Instance
// gives nothing for T until the process ends, so shutdown never creates a second one.
//
// The contract: Instance returns nullptr once a T has been destroyed, and every caller checks
// the result and then skips what it would have asked of the service (a sound, an achievement).
// The game creates its services through Instance and places none in a scene, so while it runs
// the result is a live component; the null result comes during shutdown, or after a T that a
// scene set-up placed has gone with its scene.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
class Singleton : public Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::mutex> guard(_lock);
        if (_instance) return _instance;
        World& world = World::Get();
        _instance = world.FindObjectOfType<T>();
        if (world.CountObjectsOfType<T>() >= 2) return _instance;
        if (!_instance) {
            GameObject* object = GameObject::Create("");
            _instance = object->AddComponent<T>();
            object->SetName("(singleton) " + TypeName());
            GameObject::DontDestroyOnLoad(object);
        }
        return _instance;
    }

    // Returns the statics of T to their first state. Only tests call it, between worlds.
    static void ResetForTests() {
        std::lock_guard<std::mutex> guard(_lock);
        _instance = nullptr;
        applicationIsQuitting = false;
    }

    ~Singleton() override { applicationIsQuitting = true; }

private:
    static std::string TypeName() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string result = (status == 0 && name) ? name : typeid(T).name();
        std::free(name);
        return result;
    }

    static inline T* _instance = nullptr;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;
};

}  // namespace engine
