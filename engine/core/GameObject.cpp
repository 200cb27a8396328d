/*
 * Maintains the scene hierarchy and derives world transforms from it. Only local position,
 * rotation and scale are stored: world reads walk up the parents and world writes convert back
 * into the parent's frame, so moving a parent carries its children without touching them. Activity
 * is likewise a flag per object combined with those of its ancestors, and a change is pushed down
 * the subtree as enable and disable hooks. Object creation, destruction and component registration
 * go through the world.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

// fmod keeps the sign of its input, hence the correction: -90 becomes 270, and 450 becomes 90.
float Wrap360(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // fmod of a value a hair below 360 can round up to exactly 360.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(degrees.x * kDegToRad, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(degrees.y * kDegToRad, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(degrees.z * kDegToRad, glm::vec3(0, 0, 1));
    // Z is applied first, then X, then Y.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // R = Ry * Rx * Rz. Row-major element R[r][c] is glm's m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In Ry * Rx * Rz, row 1, column 2 holds -sin(x), which yields X without knowing the other two
    // angles.
    const float r12 = m[2][1];
    // Rounding can push the value slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // Close to +-90 degrees cos(x) nears zero, and it scales both arguments of these atan2 calls,
    // so Y and Z could no longer be told apart.
    if (std::abs(sx) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: X at +-90 degrees; Z folds into Y, so Z is taken as 0.
        z = 0.0f;
        y = std::atan2(-m[0][2], m[0][0]);
        x = sx > 0 ? 1.5707963267948966f : -1.5707963267948966f;
    }
    return {x * kRadToDeg, Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return World::Get().CreateObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object) {
    if (object) World::Get().DestroyObject(object);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // A child is detached first, keeping its world pose, so that it no longer hangs from a parent
    // that may not persist.
    if (object->parent_) object->SetParent(nullptr, true);
    object->persistent_ = true;
    // Marks the whole subtree with an explicit stack; an object parented under it later takes the
    // flag in SetParent.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->persistent_ = true;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    PropagateActive();
}

// Hooks run only where the effective state differs from the last one delivered. If a parent is
// switched off while a child is already off by its own flag, the child's components hear nothing.
void GameObject::PropagateActive() {
    const bool live = activeInHierarchy();
    for (auto& c : components_) {
        if (c->destroyed_ || !c->awoken_) continue;
        const bool want = live && c->enabled_;
        if (want != c->enableDelivered_) {
            c->enableDelivered_ = want;
            if (want) {
                World::Get().QueueStart(c.get());
                c->OnEnable();
            } else {
                c->OnDisable();
            }
        }
    }
    for (GameObject* child : children_) child->PropagateActive();
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // Refusing the object itself and its own descendants keeps the hierarchy free of cycles, which
    // the walks up the parents need in order to end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    glm::vec3 worldPos{};
    glm::quat worldRot{};
    glm::vec3 worldScale{};
    // World values are derived through parent_, so they must be read before the link changes.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        persistent_ = parent_->persistent_;
    }
    if (worldPositionStays) {
        // The setters convert through the new parent, so they must run after parent_ is replaced.
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives a local scale of 0.5.
        localScale_ = worldScale / parentScale;
    }
    // The new ancestors may differ in activity, so hooks may be due even though no flag changed.
    PropagateActive();
}

// Multiplies full matrices, so a rotated child of an unevenly scaled parent comes out sheared
// here; Pose has no place for shear.
glm::mat4 GameObject::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// World values compose as translate * rotate * scale down the chain. They are derived with
// quaternions and component-wise scale rather than 4 x 4 matrices and their inverses: these run
// for every line of the tower in every frame.
namespace {
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};
// Recurses to the root and composes downwards. A child at local x = 1 under an unrotated parent at
// x = 10 with scale 2 lands at 10 + 2 * 1 = 12. Normalising at each level keeps rounding from
// building up in the rotation.
Pose WorldPose(const GameObject* o) {
    if (!o->parent()) return {o->localPosition(), o->localRotation(), o->localScale()};
    const Pose p = WorldPose(o->parent());
    return {p.position + p.rotation * (p.scale * o->localPosition()),
            glm::normalize(p.rotation * o->localRotation()), p.scale * o->localScale()};
}
}  // namespace

glm::vec3 GameObject::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void GameObject::SetPosition(const glm::vec3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat GameObject::rotation() const {
    return parent_ ? WorldPose(this).rotation : localRotation_;
}

// World rotation is parent * local, so the local one is the parent's inverse times the world one.
void GameObject::SetRotation(const glm::quat& world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 GameObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 GameObject::TransformPoint(const glm::vec3& local) const {
    const Pose p = WorldPose(this);
    return p.position + p.rotation * (p.scale * local);
}

// Undoes TransformPoint in reverse order: translation, rotation, then scale. The world scale must
// be non-zero on each axis, as it is divided by.
glm::vec3 GameObject::InverseTransformPoint(const glm::vec3& world) const {
    const Pose p = WorldPose(this);
    return (glm::inverse(p.rotation) * (world - p.position)) / p.scale;
}

glm::vec3 GameObject::eulerAngles() const {
    return QuatToEuler(rotation());
}
glm::vec3 GameObject::localEulerAngles() const {
    return QuatToEuler(localRotation_);
}
void GameObject::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}
void GameObject::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerToQuat(degrees);
}

// Multiplying on the right turns about the object's own axis, on the left about the world's. The
// axis may have any length but zero, since it is normalised.
void GameObject::Rotate(const glm::vec3& axis, float degrees, Space space) {
    const glm::quat turn = glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
    if (space == Space::Self) {
        localRotation_ = glm::normalize(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

// Swings the offset from the point, then applies the same turn to the orientation: 90 degrees
// about Y around the origin takes (1, 0, 0) to (0, 0, -1).
void GameObject::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const glm::quat turn = glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner and the list entry are set before registration, so hooks run by it can already
    // reach the object and its components.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    World::Get().RegisterComponent(raw);
}

}  // namespace engine
