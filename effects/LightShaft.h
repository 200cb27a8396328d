// One soft beam of light in a scene's background: a fan-shaped quad strip on a scene object,
// bright along its middle and at its top and fading to nothing at its sides and foot, drawn with
// additive blending in a material of its own. It is its own animation controller: the clips of
// its size sweep it slowly about its top, slide it and fade it in and out, and a named trigger
// starts one, which then loops. Every clip starts and ends dark, so a trigger never makes a beam
// pop in and a loop never shows a seam.
//
// The object's pose when the first clip starts is the beam's rest pose: key offsets move it in
// its parent's x/y plane, key scales widen and lengthen it, key angles turn it about its parent's
// view axis (its local z), and key alpha scales `tint`.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

class LightShaft : public engine::Animator {
public:
    // Trigger names offered to big and to small shafts; each shaft of a size has them all.
    static constexpr std::array<const char*, 3> kBigTriggers{"SweepSlow", "SweepBack", "Breathe"};
    static constexpr std::array<const char*, 3> kSmallTriggers{"Glint", "Drift", "Pass"};

    // The beam's own additive material; its "_Color" is tint times the animated alpha.
    std::shared_ptr<engine::Material> material;
    // Colour at full strength; alpha sets how strong that is.
    engine::Color tint{1.0f, 1.0f, 1.0f, 0.12f};

    // Adds the clips of one size (the names above).
    void AddClips(bool big);

    // The beam mesh: top edge on y = 0 (the turning point), foot on y = -1, one unit wide at the
    // top and `footWidth` wide at the foot, in the z = 0 plane. Few vertices; the soft falloff
    // comes from per-vertex alpha, so it costs one blended pass over its area and no texture.
    static std::shared_ptr<engine::Mesh> BeamMesh(float footWidth);

protected:
    void Pose(const engine::UIKey& key) override;

private:
    engine::MeshRenderer* renderer_ = nullptr;
    bool restKnown_ = false;
    glm::vec3 restPosition_{0.0f};
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 restScale_{1.0f};
};
