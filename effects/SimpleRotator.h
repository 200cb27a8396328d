// A constant spin about the world vertical axis, at the same angular speed whatever the frame
// rate.
#pragma once

#include "engine/core/Component.h"

class SimpleRotator : public engine::Component {
public:
    // Degrees per second.
    float speed = 10.0f;

protected:
    void Start() override {}
    void Update() override;
};
