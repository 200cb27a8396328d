#include "hud/LimitWarning.h"

#include <algorithm>
#include <cmath>

#include "board/SpawnController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"

float LimitWarning::LinesToLimit(const SpawnController& board) {
    if (board.spawnedClones.empty() || !board.currentPlayerStepContainer) return 1e9f;
    const float top = board.spawnedClones.back()->position().y;
    return (board.GameOverHeight() - top) / board.pieceHeight;
}

void LimitWarning::Update() {
    if (!board || !band || !band->material) return;
    // An ended game or a stack being cleared is no longer a danger.
    const bool warn = !board->gameOver && !board->removingAllStack && Warns(LinesToLimit(*board));
    const float step = engine::Time::deltaTime / kFadeSeconds;
    shown_ = std::clamp(shown_ + (warn ? step : -step), 0.0f, 1.0f);
    band->SetEnabled(shown_ > 0.0f);
    if (shown_ <= 0.0f) {
        breath_ = 0.0f;
        return;
    }
    breath_ = std::fmod(breath_ + engine::Time::deltaTime / kBreathSeconds, 1.0f);
    const float dim = kBreathDepth * 0.5f * (1.0f - std::cos(breath_ * 6.2831853f));
    engine::Color c = color;
    c.a = color.a * shown_ * (1.0f - dim);
    band->material->SetColor("_Color", c);
}
