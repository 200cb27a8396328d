// Helpers and storage sizes shared by the SpawnController*.cpp files; not part of the class's
// interface and included by nothing else.
#pragma once

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "audio/AudioManager.h"
#include "board/ColoredMesh.h"
#include "board/GameLine.h"
#include "board/SpawnControllerType.h"
#include "engine/core/GameObject.h"

namespace spawn_controller_internal {

using engine::GameObject;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Storage reserved up front so that play never grows a list. The tower, the falling sets and
// the player zone together never hold more lines than the line pool does.
constexpr std::size_t kMaxLines = 256;
constexpr std::size_t kMaxPieces = kMaxLines * NO_PIECES;
constexpr int kPrebuiltSets = 64;
constexpr int kPrebuiltBatches = 16;
// Names are for inspection only; they stay within the small-string buffer so that renaming
// during play never allocates. A prefix that would outgrow it is not added.
constexpr std::size_t kMaxNameLength = 15;
// How far a tower line may be from its exact height and still be put back on it by the rise:
// far above the rounding of one frame, far below any real misplacement.
constexpr float kRoundingSlack = 1e-3f;

// The entry of a per-level table for a level: entry min(level, size) - 1, so the last entry
// serves every level beyond the table (and the first any level below 1).
template <class Table>
const auto& AtLevel(const Table& table, int level) {
    const int at = std::clamp(level, 1, static_cast<int>(table.size())) - 1;
    return table[static_cast<std::size_t>(at)];
}

// The services may be gone while the application shuts down; the board then plays silently.
inline AudioManager* Audio() {
    return AudioManager::Instance();
}

inline GameLine* LineOf(const GameObject* object) {
    return object->GetComponent<GameLine>();
}
inline ColoredMesh* MeshOf(const GameObject* object) {
    return object->GetComponent<ColoredMesh>();
}

inline void RemoveFirst(std::vector<GameObject*>& list, const GameObject* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

}  // namespace spawn_controller_internal
