/*
 * Converts glyph coverage into signed distances with two squared distance transforms, one
 * measuring how far a pixel lies outside the shape and one how far inside. Each transform runs
 * over the columns and then the rows of a grid, sharing scratch buffers. The difference of the two
 * roots is then scaled, shifted and clamped back into the same bytes.
 */
#include "engine/ui/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Squared distance transform of one row or column (Felzenszwalb and Huttenlocher): each entry
// becomes min over p of (q - p)^2 + grid[p]. f, v, z are scratch of n, n and n + 1 entries.
void DistanceTransform1D(float* grid, int n, int stride, std::vector<float>& f, std::vector<int>& v,
                         std::vector<float>& z) {
    // Large but finite: with a true infinity, subtracting two unreached entries would give NaN.
    constexpr float kInf = 1e20f;
    for (int q = 0; q < n; ++q) f[static_cast<std::size_t>(q)] = grid[q * stride];
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    int k = 0;
    // Builds the lower envelope of the parabolas (x - r)^2 + f[r]. v holds the positions of those
    // that remain, and parabola v[k] is lowest between z[k] and z[k + 1].
    for (int q = 1; q < n; ++q) {
        float s = 0.0f;
        do {
            // s is where parabolas q and r cross. For r = 0, f = 0 and q = 2, f = 1 it is (1 + 4)
            // / 4 = 1.25. If that is not past the start of r's stretch, r is hidden and gets
            // popped.
            const int r = v[static_cast<std::size_t>(k)];
            s = (f[static_cast<std::size_t>(q)] - f[static_cast<std::size_t>(r)] +
                 static_cast<float>(q * q - r * r)) /
                static_cast<float>(2 * (q - r));
        } while (s <= z[static_cast<std::size_t>(k)] && --k > -1);
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = s;
        z[static_cast<std::size_t>(k) + 1] = kInf;
    }
    k = 0;
    // Positions rise, so k only moves forward and the pass stays linear.
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(k) + 1] < static_cast<float>(q)) ++k;
        const int r = v[static_cast<std::size_t>(k)];
        grid[q * stride] = f[static_cast<std::size_t>(r)] + static_cast<float>((q - r) * (q - r));
    }
}

void DistanceTransform2D(std::vector<float>& grid, int w, int h) {
    const std::size_t n = static_cast<std::size_t>(std::max(w, h));
    std::vector<float> d(n);
    std::vector<int> v(n);
    std::vector<float> z(n + 1);
    // Squared distance splits by axis, so the row pass can build on the column results. Columns
    // step by w through the grid.
    for (int x = 0; x < w; ++x) DistanceTransform1D(grid.data() + x, h, w, d, v, z);
    for (int y = 0; y < h; ++y)
        DistanceTransform1D(grid.data() + static_cast<std::size_t>(y) * w, w, 1, d, v, z);
}

}  // namespace

void CoverageToDistance(std::vector<std::uint8_t>& pixels, int w, int h, int onEdge,
                        float unitsPerPixel) {
    constexpr float kInf = 1e20f;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<float> outside(n), inside(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(pixels[i]) / 255.0f;
        if (a >= 1.0f) {
            outside[i] = 0.0f;
            inside[i] = kInf;
        } else if (a <= 0.0f) {
            outside[i] = kInf;
            inside[i] = 0.0f;
        } else {
            // A pixel covered 0.75 lies 0.25 inside the half-coverage line, so it seeds `inside`
            // with 0.0625 and `outside` with 0.
            const float o = std::max(0.0f, 0.5f - a);
            const float in = std::max(0.0f, a - 0.5f);
            outside[i] = o * o;
            inside[i] = in * in;
        }
    }
    DistanceTransform2D(outside, w, h);
    DistanceTransform2D(inside, w, h);
    for (std::size_t i = 0; i < n; ++i) {
        const float distance = std::sqrt(inside[i]) - std::sqrt(outside[i]);
        // With onEdge 128 and unitsPerPixel 16, two pixels inside gives 160 and two outside gives
        // 96; far pixels saturate at 0 or 255.
        const float value = static_cast<float>(onEdge) + distance * unitsPerPixel;
        pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
}

}  // namespace engine
