// The size of what a tower is built of: a cube a little smaller than its cell and a layer a
// little lower than the line pitch, so that the lines and the cells of a line read apart. The
// game's tower and the menu's demo tower are built to these.
#pragma once

struct BoardGeometry {
    static constexpr float kCubeSize = 0.94f;
    static constexpr float kLayerHeight = 0.92f;
    // The gap between neighbouring cubes of a line: the cell is a cube and a gap wide.
    static constexpr float kCellGap = 0.06f;
};
