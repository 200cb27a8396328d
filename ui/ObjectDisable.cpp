/*
 * Deactivates the whole object that owns the component, not the component alone.
 */
#include "ui/ObjectDisable.h"

#include "engine/core/GameObject.h"

void ObjectDisable::DisableObject() {
    gameObject()->SetActive(false);
}
