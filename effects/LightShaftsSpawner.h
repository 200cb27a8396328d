// Starts the light shafts of a scene's background so that they do not move alike and in step:
// at scene start each shaft waits a random 0 to 2 seconds, then takes a random animation trigger
// of its size. The names of a size are dealt like a shuffled deck: none comes again before all
// of them have been used once, then the deck is refilled. Each shaft gets one trigger per scene
// start; its clips loop from there.
//
// AddLightShafts builds a few big and small shafts with their spawner under a parent (the
// camera), behind everything the scene draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

class LightShaftsSpawner : public engine::Component {
public:
    // Each carries an animation controller (an engine::Animator, such as a LightShaft).
    std::vector<engine::GameObject*> bigLightShafts;
    std::vector<engine::GameObject*> smallLightShafts;
    std::vector<std::string> smallLineTriggers;
    std::vector<std::string> bigLineTriggers;
    // The names of each size not used yet in the current cycle (made on scene start).
    std::vector<std::string> smallLineTriggersList;
    std::vector<std::string> bigLineTriggersList;

    // The delays and draws come from a stream of their own, so the background never shifts the
    // shared source that a seeded game replays from. Seeded from the cosmetic stream; tests reseed
    // it.
    engine::Xoshiro256 random;

    LightShaftsSpawner();

protected:
    void Start() override;

private:
    engine::Routine ShaftSequence(std::size_t index, bool small);
};

// Keeps the shafts spread across the view whatever the window's shape. Each shaft hangs from a
// slot under the spawner's object; at the reference canvas's shape a slot sits at its `across`
// offset, and as the window grows wider or narrower than that the offsets follow the view's
// width while the beams keep their size: a wide window shows the same beams farther apart, not
// wider ones. The slots move only when the window's shape changes.
class LightShaftsSpread : public engine::Component {
public:
    std::vector<engine::GameObject*> slots;
    // Each slot's offset across at the reference shape, in the parent's units.
    std::vector<float> across;

    // How much wider the view is than at the reference shape, for a window of w x h pixels; 1
    // before the first layout (0 x 0).
    static float WidthFactor(int w, int h);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Place();
    float placedFactor_ = 0.0f;
};

// Where the shafts go: a parent whose local +z looks into the scene (a camera), the distance in
// front of it, and the half width and half height of the view at that distance.
struct LightShaftsFrame {
    engine::GameObject* parent = nullptr;
    float depth = 60.0f;
    float halfWidth = 14.0f;
    float halfHeight = 25.0f;
    // Draw order among the transparent renderers: before the scene's own effects.
    int sortOrder = -20;
};

// Builds two big and three small shafts along the top of the view, their spawner and their
// spread (on their own object under the parent). The shafts are additive and write no depth, so
// whatever stands in front of them hides them.
LightShaftsSpawner* AddLightShafts(const LightShaftsFrame& frame);
