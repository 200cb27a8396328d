// Two pictures as a player sees them side by side: the mean difference over every channel of
// every pixel, and the worst mean difference of one block of 16 x 16 pixels (a difference a
// player could point at).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/ScreenCapture.h"

namespace testing_support {

struct PictureDifference {
    double mean = 0.0;
    double worstBlock = 0.0;
};

// Pictures of different sizes differ by 255 everywhere.
inline PictureDifference Compare(const engine::Image& a, const engine::Image& b) {
    if (a.empty() || a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return {255.0, 255.0};
    constexpr int kBlock = 16;
    double total = 0.0;
    double worst = 0.0;
    for (int by = 0; by < a.height; by += kBlock) {
        for (int bx = 0; bx < a.width; bx += kBlock) {
            long long sum = 0;
            const int w = std::min(kBlock, a.width - bx), h = std::min(kBlock, a.height - by);
            for (int y = by; y < by + h; ++y) {
                const std::size_t row = (static_cast<std::size_t>(y) * a.width + bx) * 3;
                for (std::size_t i = row; i < row + static_cast<std::size_t>(w) * 3; ++i)
                    sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
            }
            total += static_cast<double>(sum);
            worst = std::max(worst, static_cast<double>(sum) / (w * h * 3));
        }
    }
    return {total / static_cast<double>(a.rgb.size()), worst};
}

}  // namespace testing_support
