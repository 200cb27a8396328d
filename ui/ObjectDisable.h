// Switches its object off when told: a toast's animation calls DisableObject at its end, so a
// finished toast stops drawing and taking hits.
#pragma once

#include "engine/core/Component.h"

class ObjectDisable : public engine::Component {
public:
    void DisableObject();
};
