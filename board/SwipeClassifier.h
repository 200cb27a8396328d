// Which of the four player controls a swipe asks for. Each direction owns the 90-degree sector
// around its axis; the comparisons are strict, so an exact diagonal and a zero delta ask for
// nothing. Down is tested first, then left, right and up. How far and how fast a finger must move
// to make a swipe at all is the touch input's business, not this one's.
#pragma once

#include <glm/glm.hpp>

enum class SwipeDirection { None, Down, Left, Right, Up };

// delta: the swipe in screen pixels, x to the right, y upward.
SwipeDirection ClassifySwipe(glm::vec2 delta);
