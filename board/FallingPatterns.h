// The twelve shapes a player piece can take, with the piece palette (colour/PiecePalette.h). A
// pattern is one to four rows, lowest first; a row lists the slot numbers (0..3, before the
// piece's quarter-turn offset) that are filled in that line of the piece, in the order the
// builders place them. Everything here is compile-time data: reading a pattern or a colour never
// allocates.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "colour/PiecePalette.h"

// One line of a pattern: up to four distinct slot numbers. Iterates as a contiguous range of
// int, so it passes straight to a std::span<const int>.
struct FallingRow {
    std::array<int, 4> slots{};
    int count = 0;

    constexpr FallingRow() = default;
    constexpr FallingRow(std::initializer_list<int> filled) {
        for (int slot : filled) slots[count++] = slot;
    }
    constexpr const int* begin() const { return slots.data(); }
    constexpr const int* end() const { return slots.data() + count; }
    constexpr int size() const { return count; }
    constexpr int operator[](int i) const { return slots[i]; }
};

// A piece shape: one to four rows, lowest first.
struct FallingPattern {
    std::array<FallingRow, 4> rows{};
    int count = 0;

    constexpr FallingPattern(std::initializer_list<FallingRow> lowestFirst) {
        for (const FallingRow& row : lowestFirst) rows[count++] = row;
    }
    constexpr const FallingRow* begin() const { return rows.data(); }
    constexpr const FallingRow* end() const { return rows.data() + count; }
    constexpr int size() const { return count; }
    constexpr const FallingRow& operator[](int i) const { return rows[i]; }
};

// The shapes, with the palette's colours and colour lookup under the same name.
class FallingPatterns : public PiecePalette {
public:
    FallingPatterns() = delete;

    static constexpr std::array<FallingPattern, 12> fallingPatterns = {{
        {{0}},                 // single cube
        {{0}, {0}},            // column of 2
        {{0}, {0}, {0}},       // column of 3
        {{0}, {0}, {0}, {0}},  // column of 4
        {{0, 1}},              // two neighbours side by side
        {{0, 1}, {0, 1}},      // 2 x 2 wall
        {{0, 1}, {0}},         // pair with a cube on top of slot 0
        {{0, 1, 2}},           // flat L of three cells
        {{0}, {0, 1}, {0}},    // column of 3 with a side cube in the middle
        {{0, 1, 2}, {1}},      // flat L with a cube on top of its corner
        {{0}, {0, 1}, {1}},    // zigzag
        {{0}, {0}, {0, 1}},    // column of 3 with a side cube at the top
    }};
};
static_assert(FallingPatterns::fallingPatterns.size() == PiecePalette::kShapes);
