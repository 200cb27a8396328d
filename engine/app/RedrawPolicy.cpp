#include "engine/app/RedrawPolicy.h"

namespace engine {

bool RedrawPolicy::Wants(double now, bool focused, const Screen& screen) const {
    if (!valid_) return true;
    if (focused && !screen.covered) return true;
    if (screen.width != drawn_.width || screen.height != drawn_.height) return true;
    if (screen.covered != drawn_.covered) return true;
    // Under a shade what lies over it is drawn as it moves; an unfocused window's is not
    // looked at.
    if (focused && screen.digest != drawn_.digest) return true;
    // A hair of slack: six steps of 1/60 s do not add up to exactly a tenth.
    return now - drawnAt_ >= IntervalFor(screen.covered ? screen.shade : 0.0f) - 1e-6;
}

void RedrawPolicy::Drawn(double now, const Screen& screen) {
    valid_ = true;
    drawnAt_ = now;
    drawn_ = screen;
}

}  // namespace engine
