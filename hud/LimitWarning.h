// The warning glow at the tower's limit: a soft band that hangs from the danger ring down towards
// the tower, shown while the tower's top line is within two lines of the limit. It fades in and
// out rather than flashing, breathes gently while shown, and goes when the game ends or the
// tower falls back. Its ink follows the sky: warm, or the warm hue deepened where the sky is
// warm and light itself. It sits below the resting piece's lower face, so it never covers the piece
// at rest. It lives on the ring's object, whose flips, turns and hiding it follows.
#pragma once

#include <initializer_list>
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

    // The band's warm colour and its strength at full, and the least contrast the band at full
    // keeps against the sky behind it: faint, but there on every theme.
    static constexpr engine::Color kWarm{1.0f, 0.56f, 0.26f, 1.0f};
    static constexpr float kPeakAlpha = 0.45f;
    static constexpr float kMinRatio = 1.3f;
    // The band's rows of the window (fractions from the top): the camera holds the resting
    // piece's zone above them.
    static constexpr float kRowTop = 0.42f, kRowBottom = 0.6f;

    // The board whose tower it watches, the band's renderer (its material's colour is the band's
    // ink and strength) and the sky's gradient material (_TopColor, _BottomColor).
    const SpawnController* board = nullptr;
    engine::MeshRenderer* band = nullptr;
    std::shared_ptr<engine::Material> sky;

    // The band's opaque ink over a sky: the warm colour where, at full strength, it keeps
    // kMinRatio against every sky colour given; else the warm hue deepened until it does.
    static engine::Color InkFor(std::initializer_list<engine::Color> skies);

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
