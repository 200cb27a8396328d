// One piece of the board: the colour it shows, the colour it was built with and the spawn number
// of the player piece it came from (0 for pieces of lines the board built itself). The board
// groups loosened pieces by that number when lines are removed below them.
#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/render/Render.h"

class ColoredMesh : public engine::Component {
public:
    // The colour shown now; the removal fade animates it.
    engine::Color cubeColor{0.0f, 0.0f, 0.0f, 0.0f};
    // The colour given when the piece was built (not every builder sets it).
    engine::Color initialColor{0.0f, 0.0f, 0.0f, 0.0f};
    // Kept for the scene's inspection; the board never reads it.
    std::shared_ptr<engine::Mesh> mesh;
    // Spawn number of the player piece the cube came from; 0 for board-built lines.
    int index = 0;

    const engine::Color& CubeColor() const { return cubeColor; }
    void SetCubeColor(const engine::Color& color) { cubeColor = color; }
    const engine::Color& InitialColor() const { return initialColor; }
    void SetInitialColor(const engine::Color& color) { initialColor = color; }

    // Shows cubeColor on every vertex of the piece.
    void UpdateColor();

    // Blends cubeColor to color over duration seconds, showing every step. The fade belongs to
    // the piece: it ends when the piece is disabled (given back to its pool), so a reused clone
    // never receives the last steps of a fade meant for its previous use.
    void FadeTo(const engine::Color& color, float duration);
    bool IsFading() const { return fade.active(); }

protected:
    void Awake() override;
    void OnDisable() override { fade.Cancel(); }

private:
    engine::MeshRenderer* meshRenderer = nullptr;
    engine::TweenHandle fade;
};
