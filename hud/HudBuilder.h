// Builds the game scene's HUD: the read-outs, toasts, pause screen, game-over screen and the
// tutorial card, wired into a new ScoreController. The board of the scene is passed in so the
// HUD's buttons can reach it and it can reach the HUD.
#pragma once

#include <memory>

#include "engine/render/Render.h"

class ScoreController;
class SpawnController;

// `background` is the gradient material behind the tower; the HUD's theme sequence colours it.
ScoreController* BuildHud(SpawnController* board, std::shared_ptr<engine::Material> background);
