#include "effects/LightShaftsSpawner.h"

#include <array>

#include "effects/LightShaft.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

LightShaftsSpawner::LightShaftsSpawner() : random(engine::Random::Cosmetic().Next()) {}

void LightShaftsSpawner::Start() {
    smallLineTriggersList = smallLineTriggers;
    bigLineTriggersList = bigLineTriggers;
    for (std::size_t i = 0; i < bigLightShafts.size(); ++i) StartCoroutine(ShaftSequence(i, false));
    for (std::size_t j = 0; j < smallLightShafts.size(); ++j)
        StartCoroutine(ShaftSequence(j, true));
}

engine::Routine LightShaftsSpawner::ShaftSequence(std::size_t index, bool small) {
    co_await engine::WaitForSeconds{static_cast<float>(random.NextDouble() * 2.0)};
    engine::GameObject* shaft = small ? smallLightShafts[index] : bigLightShafts[index];
    std::vector<std::string>& list = small ? smallLineTriggersList : bigLineTriggersList;
    if (list.empty()) list = small ? smallLineTriggers : bigLineTriggers;
    if (list.empty() || !shaft) co_return;
    const auto position = static_cast<std::size_t>(random.NextDouble() * list.size());
    if (auto* animator = shaft->GetComponent<engine::Animator>())
        animator->SetTrigger(list[position]);
    else
        QLOG_WARN("light shaft '%s' has no animation controller", shaft->name().c_str());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
}

float LightShaftsSpread::WidthFactor(int w, int h) {
    if (w <= 0 || h <= 0) return 1.0f;
    return (static_cast<float>(w) / static_cast<float>(h)) /
           (engine::UISystem::kReferenceWidth / engine::UISystem::kReferenceHeight);
}

void LightShaftsSpread::Start() {
    Place();
}

void LightShaftsSpread::LateUpdate() {
    Place();
}

void LightShaftsSpread::Place() {
    const glm::ivec2 window = engine::UISystem::windowSize();
    const float factor = WidthFactor(window.x, window.y);
    if (factor == placedFactor_) return;
    placedFactor_ = factor;
    for (std::size_t i = 0; i < slots.size() && i < across.size(); ++i)
        slots[i]->SetLocalPosition(glm::vec3(across[i] * factor, 0.0f, 0.0f));
}

LightShaftsSpawner* AddLightShafts(const LightShaftsFrame& frame) {
    struct Shaft {
        bool big;
        // Top centre across the view (-1 left edge, +1 right edge) and the rest tilt in degrees.
        float across;
        float tilt;
        // Top width and length as parts of the view's half width and full height.
        float width;
        float length;
        float strength;
    };
    // Light from above and a little to the left; the big beams wide and faint, the small ones
    // narrow and a touch brighter.
    constexpr std::array<Shaft, 5> shafts{{
        {true, -0.45f, 14.0f, 0.27f, 0.68f, 0.15f},
        {true, 0.40f, 8.0f, 0.25f, 0.62f, 0.14f},
        {false, -0.85f, 16.0f, 0.10f, 0.55f, 0.16f},
        {false, 0.05f, 11.0f, 0.08f, 0.5f, 0.16f},
        {false, 0.80f, 6.0f, 0.10f, 0.58f, 0.15f},
    }};
    // The fill of a software renderer is the cost: the beams end, faded out, a little below the
    // middle of the view, and stay narrow.
    const auto bigMesh = LightShaft::BeamMesh(1.5f);
    const auto smallMesh = LightShaft::BeamMesh(1.8f);

    engine::GameObject* root = engine::GameObject::Create("LightShafts", frame.parent);
    auto* spawner = root->AddComponent<LightShaftsSpawner>();
    for (const char* name : LightShaft::kBigTriggers) spawner->bigLineTriggers.emplace_back(name);
    for (const char* name : LightShaft::kSmallTriggers)
        spawner->smallLineTriggers.emplace_back(name);
    auto* spread = root->AddComponent<LightShaftsSpread>();
    for (const Shaft& s : shafts) {
        engine::GameObject* slot = engine::GameObject::Create("LightShaftSlot", root);
        slot->SetLocalPosition(glm::vec3(s.across * frame.halfWidth, 0.0f, 0.0f));
        spread->slots.push_back(slot);
        spread->across.push_back(s.across * frame.halfWidth);
        engine::GameObject* object =
            engine::GameObject::Create(s.big ? "BigLightShaft" : "SmallLightShaft", slot);
        // The top sits just above the view, so the beam enters from beyond its edge.
        object->SetLocalPosition(glm::vec3(0.0f, frame.halfHeight * 1.08f, frame.depth));
        object->SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, s.tilt));
        object->SetLocalScale(
            glm::vec3(s.width * frame.halfWidth, s.length * 2.0f * frame.halfHeight, 1.0f));
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->mesh = s.big ? bigMesh : smallMesh;
        renderer->material = std::make_shared<engine::Material>(engine::ShaderKind::Additive);
        renderer->material->depthWrite = false;
        renderer->sortOrder = frame.sortOrder;
        auto* shaft = object->AddComponent<LightShaft>();
        shaft->material = renderer->material;
        shaft->tint.a = s.strength;
        shaft->AddClips(s.big);
        // Dark, and not drawn, until its trigger comes.
        renderer->material->SetColor("_Color", engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
        renderer->SetEnabled(false);
        (s.big ? spawner->bigLightShafts : spawner->smallLightShafts).push_back(object);
    }
    return spawner;
}
