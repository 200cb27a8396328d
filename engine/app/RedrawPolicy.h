// Which displayed frames draw a new picture. Play and the menu draw every frame. While a card's
// shade covers the window (UISystem::coverIndex) or the window has no focus, what changes is
// seen dimmed or not at all (the theme's slow drift, the light shafts, a slowly turning tower):
// the picture is drawn anew every IntervalFor(shade) of step time, and at once when anything
// over the shade moves, comes or goes (UISystem::overCoverDigest), when the shade comes or goes,
// when the window's size changes or after Invalidate (the window was exposed or shown again).
// The frames between show the picture already on the screen: no draw and no swap.
#pragma once

#include <cstdint>

namespace engine {

class RedrawPolicy {
public:
    // A tenth of a second: steps that small under a shade read as smooth as every frame.
    static constexpr double kCoveredInterval = 0.1;
    // A dense shade (the pause and results backdrops) shows a fifth or less of what changes under
    // it, and its own colour drifts with the theme by about one level in 255 in a fifth of a
    // second: a picture every fifth of a second there cannot be told from one every frame.
    static constexpr float kDenseShade = 0.8f;
    static constexpr double kDenseShadeInterval = 0.2;
    // The time between pictures under a shade of that opacity (0 for none: no focus).
    static double IntervalFor(float shade) {
        return shade >= kDenseShade ? kDenseShadeInterval : kCoveredInterval;
    }

    // What the layout of the frame (or of the last picture) says.
    struct Screen {
        // A shade covers the window, letting 1 - shade of what is under it through.
        bool covered = false;
        float shade = 0.0f;
        // UISystem::overCoverDigest of that layout.
        std::uint64_t digest = 0;
        int width = 0;
        int height = 0;
    };

    // Whether a frame needs the screen laid out before Wants is asked: play and the menu draw
    // every frame and need not.
    bool NeedsLayout(bool focused) const { return !valid_ || drawn_.covered || !focused; }
    // Whether the frame at step time `now` draws a new picture.
    bool Wants(double now, bool focused, const Screen& screen) const;
    // A picture of `screen` was drawn at `now`.
    void Drawn(double now, const Screen& screen);
    // The picture on the screen is gone (exposed, shown again): the next frame draws.
    void Invalidate() { valid_ = false; }

private:
    bool valid_ = false;
    double drawnAt_ = 0.0;
    Screen drawn_;
};

}  // namespace engine
