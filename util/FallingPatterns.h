// The twelve shapes a player piece can take and the piece palette. A pattern is one to four rows,
// lowest first; a row lists the slot numbers (0..3, before the piece's quarter-turn offset) that
// are filled in that line of the piece, in the order the builders place them. Everything here is
// compile-time data: reading a pattern or a colour never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/core/Color.h"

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

class FallingPatterns {
public:
    FallingPatterns() = delete;

    // Patterns 9..11 look different upside down, so their mirrored forms get colours of their
    // own this many entries further on.
    static constexpr int COLOR_REVERSE_OFFSET = 3;

    // Entry i colours pattern i; entries 12..14 colour the mirrored forms of patterns 9..11.
    static constexpr std::array<engine::Color32, 15> colorPatterns = {{
        {179, 233, 255, 255},  //  0 #B3E9FF
        {33, 237, 255, 255},   //  1 #21EDFF
        {206, 255, 51, 255},   //  2 #CEFF33
        {154, 255, 230, 255},  //  3 #9AFFE6
        {167, 255, 143, 255},  //  4 #A7FF8F
        {149, 255, 93, 255},   //  5 #95FF5D
        {218, 235, 22, 255},   //  6 #DAEB16
        {255, 196, 177, 255},  //  7 #FFC4B1
        {255, 64, 92, 255},    //  8 #FF405C
        {255, 104, 75, 255},   //  9 #FF684B
        {255, 106, 111, 255},  // 10 #FF6A6F
        {255, 60, 64, 255},    // 11 #FF3C40
        {255, 185, 255, 255},  // 12 #FFB9FF
        {254, 95, 255, 255},   // 13 #FE5FFF
        {215, 100, 255, 255},  // 14 #D764FF
    }};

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

    // The colour of pattern index, upside down when reverse. Expects index 0..11, or 0..14 with
    // reverse false; anything outside the palette gives white.
    static engine::Color GetPatterColor(int index, bool reverse);
};
