#include "colour/StackColorHandler.h"

engine::Color StackColorHandler::GetNextColor() {
    const ColorUtils::BandStep step = ColorUtils::Band(count, stepColor);
    // A band starts where the last one ended, so its first colour repeats the previous call's.
    if (step.startsBand) {
        colorFrom = colorTo;
        colorTo = ColorUtils::GetRandomColor();
    }
    ++count;
    return engine::LerpUnclamped(colorFrom, colorTo, step.t);
}
