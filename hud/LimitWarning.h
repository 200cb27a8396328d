// The warning glow at the tower's limit: a soft band that hangs from the danger ring down towards
// the tower, shown while the tower's top line is within two lines of the limit. It fades in and
// out rather than flashing, breathes gently while shown, and goes when the game ends or the
// tower falls back. It sits below the resting piece's lower face, so it never covers the piece
// at rest. It lives on the ring's object, whose flips, turns and hiding it follows.
#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine
class SpawnController;

class LimitWarning : public engine::Component {
public:
    // Lines between the tower's top line and the limit at which the band shows.
    static constexpr float kWarnLines = 2.0f;
    // Seconds to fade all the way in or out.
    static constexpr float kFadeSeconds = 0.5f;
    // Seconds of one slow breath while shown, and how far it dims the band.
    static constexpr float kBreathSeconds = 1.8f;
    static constexpr float kBreathDepth = 0.25f;

    // The board whose tower it watches, and the band's renderer; its material's colour alpha
    // is the band's strength (the colour's own alpha at full strength).
    const SpawnController* board = nullptr;
    engine::MeshRenderer* band = nullptr;
    engine::Color color{1.0f, 0.56f, 0.26f, 0.45f};

    // Lines between the tower's top line and the limit; large when there is no tower.
    static float LinesToLimit(const SpawnController& board);
    // Whether a tower that far from its limit is warned of.
    static bool Warns(float linesToLimit) { return linesToLimit <= kWarnLines; }
    // How far the band is faded in, 0 to 1.
    float shown() const { return shown_; }

protected:
    void Update() override;

private:
    float shown_ = 0.0f;
    float breath_ = 0.0f;
};
