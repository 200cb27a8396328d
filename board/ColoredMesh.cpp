#include "board/ColoredMesh.h"

#include "engine/core/GameObject.h"

void ColoredMesh::Awake() {
    meshRenderer = gameObject()->GetComponent<engine::MeshRenderer>();
}

void ColoredMesh::UpdateColor() {
    if (!meshRenderer) return;
    // The renderer's own vertex colour stands for every vertex of the mesh, as if this piece had a
    // recoloured copy of the mesh to itself: colouring one piece never changes another, nothing
    // is copied, and the shared material is left alone.
    meshRenderer->overrideVertexColor = true;
    meshRenderer->vertexColor = cubeColor;
}

void ColoredMesh::FadeTo(const engine::Color& color, float duration) {
    fade.Cancel();
    fade = engine::Tweens::ValueColor(gameObject(), cubeColor, color, duration)
               .OnUpdateColor([this](const engine::Color& step) {
                   cubeColor = step;
                   UpdateColor();
               });
}
