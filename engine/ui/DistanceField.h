// Signed distance fields from coverage bitmaps, as the font atlases store their glyphs: one 8-bit
// value a pixel, so that a shader can draw a sharp edge (and an outline) at any scale.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Turns an anti-aliased coverage bitmap (w x h, the glyph already surrounded by its padding)
// into distance values: onEdge on the outline, unitsPerPixel per pixel, larger inside. Partly
// covered pixels seed the transform with their distance from the half-coverage line, which keeps
// the outline smooth below one pixel.
void CoverageToDistance(std::vector<std::uint8_t>& pixels, int w, int h, int onEdge,
                        float unitsPerPixel);

}  // namespace engine
