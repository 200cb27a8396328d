#include "colour/PiecePalette.h"

engine::Color PiecePalette::GetPatterColor(int index, bool reverse) {
    // Only the last three shapes differ from their mirrored forms; the others keep one colour.
    if (index >= 9 && reverse) index += COLOR_REVERSE_OFFSET;
    // A bad index is a caller's mistake; answer with a visible neutral colour rather than read
    // past the palette.
    if (index < 0 || index >= static_cast<int>(colorPatterns.size())) {
        return engine::Color::White();
    }
    return colorPatterns[static_cast<std::size_t>(index)].ToColor();
}
