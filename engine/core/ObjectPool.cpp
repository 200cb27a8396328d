#include "engine/core/ObjectPool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

ObjectPool::ObjectPool(std::string name, Template makeClone, int prewarm)
    : name_(std::move(name)), makeClone_(std::move(makeClone)) {
    Prewarm(prewarm);
}

GameObject* ObjectPool::MakeClone() {
    GameObject* clone = makeClone_();
    clone->SetActive(false);
    ++created_;
    return clone;
}

void ObjectPool::Prewarm(int count) {
    free_.reserve(free_.size() + static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) free_.push_back(MakeClone());
}

GameObject* ObjectPool::Get(const glm::vec3& position, const glm::quat& rotation) {
    GameObject* clone;
    if (free_.empty()) {
        clone = MakeClone();
        // Growing during play allocates; say so once per doubling so prewarm sizes get tuned.
        if (created_ >= 2 * warnedAt_) {
            QLOG_WARN("pool '%s' grew to %d clones during play", name_.c_str(), created_);
            warnedAt_ = created_;
        }
        free_.reserve(static_cast<std::size_t>(created_));
    } else {
        clone = free_.back();
        free_.pop_back();
    }
    clone->SetParent(nullptr, false);
    clone->SetPosition(position);
    clone->SetRotation(rotation);
    clone->SetActive(true);
    return clone;
}

void ObjectPool::Return(GameObject* clone) {
    if (!clone) return;
    // Taken twice from the free list, one clone would serve two users at once.
    if (std::find(free_.begin(), free_.end(), clone) != free_.end()) {
        QLOG_ERROR("pool '%s': '%s' was given back twice; the second return is ignored",
                   name_.c_str(), clone->name().c_str());
        return;
    }
    clone->SetActive(false);
    // Detached as it stands in its parent: keeping its place in the world would fold a scaled
    // parent's scale into its own, and a clone handed out under that parent again would shrink
    // (or grow) with every use. Get places it anew.
    clone->SetParent(nullptr, false);
    free_.push_back(clone);
}

}  // namespace engine
