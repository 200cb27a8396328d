// Two pictures as a player sees them side by side. Two figures, in levels of 8 bits: the mean
// difference over every channel of every pixel, and the worst mean difference of one block of
// `window` x `window` pixels (16 x 16 unless told), at every position rather than on a grid,
// so that a small spot that changed shows even where it hardly moves the mean: a difference a
// player could point at. LooksTheSame holds two pictures that no eye tells apart: mean below 1
// and no block above 8.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/ScreenCapture.h"

namespace testing_support {

struct PictureDifference {
    bool sameSize = false;
    double mean = 0.0;
    double worstBlock = 0.0;
    // Top-left pixel of the worst block.
    int worstX = 0, worstY = 0;
};

// a and b: width x height pixels of `channels` bytes each, rows one after another.
inline PictureDifference ComparePictures(const std::vector<std::uint8_t>& a,
                                         const std::vector<std::uint8_t>& b, int width, int height,
                                         int channels = 3, int window = 16) {
    PictureDifference d;
    const std::size_t pixels = static_cast<std::size_t>(std::max(width, 0)) *
                               static_cast<std::size_t>(std::max(height, 0));
    const std::size_t bytes = pixels * static_cast<std::size_t>(channels);
    d.sameSize = bytes > 0 && a.size() == bytes && b.size() == bytes;
    if (!d.sameSize) return d;
    // Summed area of each pixel's difference (its channels added), one row and column of zeros
    // first, so that any window's sum is four reads.
    const int stride = width + 1;
    std::vector<std::int64_t> sum(static_cast<std::size_t>(stride) * (height + 1), 0);
    std::int64_t total = 0;
    for (int y = 0; y < height; ++y) {
        std::int64_t row = 0;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
            int diff = 0;
            for (int c = 0; c < channels; ++c) diff += std::abs(int(a[at + c]) - int(b[at + c]));
            row += diff;
            total += diff;
            sum[static_cast<std::size_t>(y + 1) * stride + x + 1] =
                sum[static_cast<std::size_t>(y) * stride + x + 1] + row;
        }
    }
    d.mean = static_cast<double>(total) / static_cast<double>(bytes);
    const int wx = std::min(window, width), wy = std::min(window, height);
    const double perWindow = static_cast<double>(wx) * wy * channels;
    for (int y = 0; y + wy <= height; ++y)
        for (int x = 0; x + wx <= width; ++x) {
            const auto at = [&](int px, int py) {
                return sum[static_cast<std::size_t>(py) * stride + px];
            };
            const double mean =
                static_cast<double>(at(x + wx, y + wy) - at(x, y + wy) - at(x + wx, y) + at(x, y)) /
                perWindow;
            if (mean > d.worstBlock) {
                d.worstBlock = mean;
                d.worstX = x;
                d.worstY = y;
            }
        }
    return d;
}

// Pictures of different sizes, or none, differ by 255 everywhere.
inline PictureDifference Compare(const engine::Image& a, const engine::Image& b) {
    if (a.empty() || a.width != b.width || a.height != b.height) return {false, 255.0, 255.0};
    return ComparePictures(a.rgb, b.rgb, a.width, a.height);
}

inline bool LooksTheSame(const PictureDifference& d) {
    return d.sameSize && d.mean < 1.0 && d.worstBlock <= 8.0;
}

}  // namespace testing_support
