// Small scene components used across scenes: an object that switches itself off (bound to the
// end of a toast's animation), the 60 fps frame-rate setters and a constant spinner about the
// world vertical axis.
#pragma once

#include "engine/core/Component.h"

class ObjectDisable : public engine::Component {
public:
    void DisableObject();
};

class Frame : public engine::Component {
protected:
    void Start() override;
    void Update() override {}
};

class FrameRate : public engine::Component {
protected:
    void Start() override;
    void Update() override {}
};

class SimpleRotator : public engine::Component {
public:
    // Degrees per second.
    float speed = 10.0f;

protected:
    void Start() override {}
    void Update() override;
};
