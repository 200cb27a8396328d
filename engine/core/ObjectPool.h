// A pool of clones of one template. The template is a function that builds a fresh clone; the
// pool builds its clones up front (Prewarm) so that play never allocates. Get hands a clone out
// active, without a parent, at a position and orientation; Return takes it back inactive and
// detached, with the local scale it had under its parent. A clone keeps the state of its last
// use: its user cleans it.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class ObjectPool {
public:
    using Template = std::function<GameObject*()>;

    ObjectPool() = default;
    ObjectPool(std::string name, Template makeClone, int prewarm);

    void Prewarm(int count);
    GameObject* Get(const glm::vec3& position, const glm::quat& rotation);
    GameObject* Get() { return Get(glm::vec3(0.0f), glm::quat(1, 0, 0, 0)); }
    void Return(GameObject* clone);

    int available() const { return static_cast<int>(free_.size()); }
    int created() const { return created_; }
    int inUse() const { return created_ - available(); }
    const std::string& name() const { return name_; }

private:
    GameObject* MakeClone();

    std::string name_;
    Template makeClone_;
    std::vector<GameObject*> free_;
    int created_ = 0;
    int warnedAt_ = 0;
};

}  // namespace engine
