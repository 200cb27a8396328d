/*
 * Picks a swipe's direction by comparing each signed component with the other's magnitude.
 */
#include "board/SwipeClassifier.h"

#include <cmath>

SwipeDirection ClassifySwipe(glm::vec2 delta) {
    const float dx = delta.x;
    const float dy = delta.y;
    // For (30, -50), -50 < -30 holds, so Down.
    if (dy < -std::abs(dx)) return SwipeDirection::Down;
    if (dx < -std::abs(dy)) return SwipeDirection::Left;
    if (dx > std::abs(dy)) return SwipeDirection::Right;
    if (dy > std::abs(dx)) return SwipeDirection::Up;
    return SwipeDirection::None;
}
