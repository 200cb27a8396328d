// The press sound of menu buttons: a component that hooks itself to its object's UIButton and
// plays the button click through the audio manager.
#pragma once

#include "engine/core/Component.h"

class MenuButtonListener : public engine::Component {
public:
    void OnPointerDown();
    void OnPointerUp() {}

protected:
    // Hooks itself to the UIButton of its object, when there is one.
    void Start() override;
};
