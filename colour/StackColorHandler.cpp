#include "colour/StackColorHandler.h"

#include <algorithm>

engine::Color StackColorHandler::GetNextColor() {
    const int k = count % stepColor;
    // A band starts where the last one ended, so its first colour repeats the previous call's.
    if (k == 0) {
        colorFrom = colorTo;
        colorTo = ColorUtils::GetRandomColor();
    }
    const float t =
        std::clamp(static_cast<float>(k) / static_cast<float>(stepColor - 1), 0.0f, 1.0f);
    ++count;
    return engine::LerpUnclamped(colorFrom, colorTo, t);
}
