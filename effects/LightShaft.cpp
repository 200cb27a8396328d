#include "effects/LightShaft.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"

using engine::UIClip;
using engine::UIKey;

namespace {

constexpr float kPi = 3.14159265f;

// A looping clip sampled from a function of the phase u in [0, 1]; the sampler blends keys
// linearly, so enough of them keep the motion smooth.
UIClip SampledClip(const char* name, float seconds, const std::function<UIKey(float)>& at) {
    constexpr int kKeys = 40;
    UIClip clip;
    clip.name = name;
    clip.loop = true;
    clip.keys.reserve(kKeys + 1);
    for (int i = 0; i <= kKeys; ++i) {
        const float u = static_cast<float>(i) / kKeys;
        UIKey key = at(u);
        key.time = u * seconds;
        clip.keys.push_back(key);
    }
    return clip;
}

// Light for the first `lit` part of the cycle, dark for the rest: sin^2 rises and falls smoothly
// and is 0 at both ends, so the loop joins without a step.
float Envelope(float u, float lit) {
    if (u >= lit) return 0.0f;
    const float s = std::sin(kPi * u / lit);
    return s * s;
}

float Smooth(float u) {
    return u * u * (3.0f - 2.0f * u);
}

UIKey Key(float offsetX, float scaleX, float alpha, float angle) {
    return UIKey{0.0f, {offsetX, 0.0f}, {scaleX, 1.0f}, alpha, angle};
}

}  // namespace

void LightShaft::AddClips(bool big) {
    if (big) {
        // A broad beam passing from one tilt to the other like a slow searchlight.
        AddClip(SampledClip("SweepSlow", 22.0f, [](float u) {
            return Key(0.0f, 1.0f, Envelope(u, 0.85f), -9.0f + 18.0f * Smooth(u));
        }));
        AddClip(SampledClip("SweepBack", 26.0f, [](float u) {
            return Key(0.4f * std::sin(2.0f * kPi * u), 1.0f, Envelope(u, 0.8f),
                       8.0f - 16.0f * Smooth(u));
        }));
        // Stays where it stands, swelling and dimming twice with a little sway.
        AddClip(SampledClip("Breathe", 18.0f, [](float u) {
            const float swell = 0.7f + 0.3f * std::cos(4.0f * kPi * u);
            return Key(0.0f, 1.0f + 0.15f * std::sin(2.0f * kPi * u), Envelope(u, 0.9f) * swell,
                       3.0f * std::sin(2.0f * kPi * u));
        }));
        return;
    }
    // A quick brightening that fades slowly while the thin beam leans over.
    AddClip(SampledClip("Glint", 9.0f, [](float u) {
        const float rise = u < 0.15f ? Smooth(u / 0.15f) : 1.0f;
        const float fall =
            u < 0.15f ? 1.0f : std::pow(std::max(0.0f, 1.0f - (u - 0.15f) / 0.6f), 2.0f);
        return Key(0.0f, 1.0f, rise * fall, -4.0f + 8.0f * u);
    }));
    // Slides sideways while it shows.
    AddClip(SampledClip("Drift", 13.0f, [](float u) {
        return Key(-1.5f + 3.0f * Smooth(u), 1.0f, Envelope(u, 0.75f),
                   2.0f * std::sin(2.0f * kPi * u));
    }));
    AddClip(SampledClip("Pass", 11.0f, [](float u) {
        return Key(0.0f, 0.8f + 0.4f * std::sin(kPi * u), Envelope(u, 0.7f),
                   6.0f - 12.0f * Smooth(u));
    }));
}

void LightShaft::Pose(const UIKey& key) {
    engine::GameObject* object = gameObject();
    if (!object) return;
    if (!restKnown_) {
        restPosition_ = object->localPosition();
        restRotation_ = object->localRotation();
        restScale_ = object->localScale();
        restKnown_ = true;
        renderer_ = object->GetComponent<engine::MeshRenderer>();
    }
    object->SetLocalPosition(restPosition_ + glm::vec3(key.offset, 0.0f));
    object->SetLocalRotation(restRotation_ *
                             glm::angleAxis(glm::radians(key.angle), glm::vec3(0.0f, 0.0f, 1.0f)));
    object->SetLocalScale(restScale_ * glm::vec3(key.scale, 1.0f));
    const float alpha = std::clamp(key.alpha, 0.0f, 1.0f);
    if (material) {
        static const std::string kColor = "_Color";
        engine::Color c = tint;
        c.a = tint.a * alpha;
        material->SetColor(kColor, c);
    }
    // A dark beam costs the same fill as a lit one: leave it out of the frame.
    if (renderer_) renderer_->SetEnabled(alpha > 0.002f);
}

std::shared_ptr<engine::Mesh> LightShaft::BeamMesh(float footWidth) {
    // Across: a raised-cosine profile on 7 columns; along: bright at the top, gone at the foot.
    constexpr std::array<float, 7> across{-0.5f, -0.32f, -0.15f, 0.0f, 0.15f, 0.32f, 0.5f};
    constexpr std::array<float, 5> down{0.0f, 0.2f, 0.45f, 0.72f, 1.0f};
    constexpr std::array<float, 5> downAlpha{1.0f, 0.85f, 0.5f, 0.18f, 0.0f};
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices.reserve(across.size() * down.size());
    for (std::size_t r = 0; r < down.size(); ++r) {
        const float width = 1.0f + (footWidth - 1.0f) * down[r];
        for (float x : across) {
            const float c = std::cos(kPi * x);  // 1 in the middle, 0 at the sides
            const float alpha = c * c * downAlpha[r];
            mesh->vertices.push_back(engine::Vertex{
                {x * width, -down[r], 0.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f, alpha}});
        }
    }
    const auto cols = static_cast<std::uint32_t>(across.size());
    for (std::uint32_t r = 0; r + 1 < down.size(); ++r) {
        for (std::uint32_t c = 0; c + 1 < cols; ++c) {
            const std::uint32_t a = r * cols + c;
            const std::uint32_t b = a + cols;
            mesh->indices.insert(mesh->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return mesh;
}
