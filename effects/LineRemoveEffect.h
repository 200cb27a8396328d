// The burst shown where a line is removed: a bright ring that sweeps out from the tower and a
// few shards thrown outward, all fading to nothing over one second. It runs by itself from the
// moment its clone comes out of the pool; the board gives it back a second later.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"

class LineRemoveEffect : public engine::Component {
public:
    static constexpr int kShards = 8;

    static constexpr float kDefaultDuration = 1.0f;

    // Seconds from full brightness to nothing; the board gives the effect back after them.
    float duration = kDefaultDuration;
    // Ring radius at the start and at the end, in world units.
    float startRadius = 1.1f;
    float endRadius = 2.9f;
    // How far the shards fly out from the ring's start and how high they rise.
    float shardTravel = 1.8f;
    float shardRise = 0.5f;

    // The horizontal frame of the burst (a child of the effect object) with its ring, and the
    // shards inside it.
    engine::GameObject* plane = nullptr;
    engine::MeshRenderer* ring = nullptr;
    std::array<engine::GameObject*, kShards> shards{};
    std::array<engine::MeshRenderer*, kShards> shardRenderers{};

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply(float t);
    float elapsed = 0.0f;
};
