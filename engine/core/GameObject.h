// A scene object: a name, an active flag, a place in a hierarchy, a transform and attached
// components. Transforms keep local position, orientation (quaternion) and scale; world values are
// derived through the parents. Objects are created and destroyed through the world; destruction
// and component start are deferred so that no list changes while it is walked.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class Space { Self, World };

class GameObject {
public:
    // Creates an object in the active scene (or under parent, keeping local values zero).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Marks the object and its children for destruction at the end of the frame.
    static void Destroy(GameObject* object);
    // The object (a root) survives scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool destroyed() const { return destroyed_; }
    bool persistent() const { return persistent_; }
    int scene() const { return scene_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const { return children_[static_cast<std::size_t>(index)]; }
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local values.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    bool IsChildOf(const GameObject* ancestor) const;
    // Makes room for n children up front, so that parenting during play does not allocate.
    void ReserveChildren(int n) { children_.reserve(static_cast<std::size_t>(n)); }

    // Local transform.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

    // World transform.
    glm::mat4 localToWorldMatrix() const;
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;

    // Euler angles in degrees, rotation about Z first, then X, then Y. X is kept within -90..90;
    // Y and Z are read as 0..360.
    glm::vec3 eulerAngles() const;
    glm::vec3 localEulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    // Turns by degrees about axis, given in the own frame (Space::Self) or the world frame.
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    // Turns position and orientation about a world point and world axis.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

    // Components. Awake (and OnEnable when active) run inside AddComponent; Start is deferred.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : children_) {
            if (T* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

private:
    friend class World;
    explicit GameObject(std::string name) : name_(std::move(name)) {
        // Most objects are lines (four pieces) or leaves; this covers them without a regrow.
        children_.reserve(4);
    }

    void Attach(std::unique_ptr<Component> component);
    // Delivers OnEnable/OnDisable to components whose effective state changed below this object.
    void PropagateActive();

    std::string name_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    // Its components' OnDisable/OnDestroy have run (set while the world collects it).
    bool hooksDelivered_ = false;
    bool persistent_ = false;
    int scene_ = -1;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

// Euler decomposition used by the transforms: rotation about Z first, then X, then Y.
glm::vec3 QuatToEuler(const glm::quat& q);
glm::quat EulerToQuat(const glm::vec3& degrees);

}  // namespace engine
