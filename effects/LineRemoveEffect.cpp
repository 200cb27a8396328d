/*
 * Poses a ring and its shards purely from normalised time. Enabling rewinds the clock, and each
 * update adds the frame time and poses everything again. Past the duration the time stays at 1,
 * where the glow is zero.
 */
#include "effects/LineRemoveEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Tween.h"

void LineRemoveEffect::OnEnable() {
    elapsed = 0.0f;
    // Posing at once keeps a reused clone from starting in its last run's end pose.
    Apply(0.0f);
}

void LineRemoveEffect::Update() {
    elapsed += engine::Time::deltaTime;
    Apply(std::min(elapsed / duration, 1.0f));
}

void LineRemoveEffect::Apply(float t) {
    const float spread = engine::Evaluate(engine::Ease::OutCubic, t);
    // Additive light: fading the colour towards black fades the burst away.
    const float glow = (1.0f - t) * (1.0f - t);
    if (ring) {
        const float radius = startRadius + (endRadius - startRadius) * spread;
        ring->gameObject()->SetLocalScale(glm::vec3(radius, 1.0f, radius));
        ring->overrideVertexColor = true;
        ring->vertexColor = engine::Color(glow, glow, glow, glow);
    }
    for (int i = 0; i < kShards; ++i) {
        engine::GameObject* shard = shards[static_cast<std::size_t>(i)];
        if (!shard) continue;
        // The half step puts shard 0 at 22.5 degrees, the next at 67.5.
        const float angle = (static_cast<float>(i) + 0.5f) * 6.2831853f / kShards;
        const float r = startRadius + shardTravel * spread;
        // Rises, then sags: with shardRise 0.5 the height is 0.275 at t = 0.5 and 0.1 at t = 1.
        const float y = shardRise * (2.0f * t - t * t) - 0.4f * t * t;
        shard->SetLocalPosition(glm::vec3(std::cos(angle) * r, y, std::sin(angle) * r));
        shard->SetLocalEulerAngles(glm::vec3(300.0f * t, angle * 57.29578f, 200.0f * t));
        const float size = 1.0f - 0.7f * t;
        shard->SetLocalScale(glm::vec3(size));
        if (engine::MeshRenderer* renderer = shardRenderers[static_cast<std::size_t>(i)]) {
            renderer->overrideVertexColor = true;
            renderer->vertexColor = engine::Color(glow, glow, glow, glow);
        }
    }
}
