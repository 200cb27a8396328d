// The shades of the game's own screens: one dark ink for text, outlines and filled buttons, its
// softer and fainter forms, and the cards' whites. Where screens differ in a shade (the soft ink
// of the toast, the menu and the game-service lists; the lists' warmer card), each form has a
// name of its own here, so that every screen keeps its look.
#pragma once

#include "engine/core/Color.h"

namespace ui {

// Text, outlines, filled buttons.
inline constexpr engine::Color kInk{0.16f, 0.18f, 0.24f, 1.0f};

// Secondary text on the game's white cards: soft, yet 4.5:1 on the white.
inline constexpr engine::Color kSoftInk{0.16f, 0.18f, 0.24f, 0.72f};
// The toast's second line.
inline constexpr engine::Color kToastSoftInk{0.16f, 0.18f, 0.24f, 0.7f};
// Secondary text on the menu's cards.
inline constexpr engine::Color kMenuSoftInk{0.16f, 0.18f, 0.24f, 0.66f};
// Secondary text in the game-service screens' lists.
inline constexpr engine::Color kListSoftInk{0.16f, 0.18f, 0.24f, 0.62f};

// The fill of a card's lesser buttons.
inline constexpr engine::Color kQuietFill{0.16f, 0.18f, 0.24f, 0.12f};
// A quiet rim or track: the toast's plate edge, a slider's groove.
inline constexpr engine::Color kRim{0.16f, 0.18f, 0.24f, 0.16f};
// The faintest fill, under rows of a list.
inline constexpr engine::Color kFaint{0.16f, 0.18f, 0.24f, 0.08f};

// A card, opaque: nothing under it (the tower, another card) shows through.
inline constexpr engine::Color kCard{1.0f, 1.0f, 1.0f, 1.0f};
// The game-service screens' card, a little warmer than the game's own.
inline constexpr engine::Color kListCard{0.98f, 0.98f, 0.97f, 1.0f};

}  // namespace ui
