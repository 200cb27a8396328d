// Value helpers shared by the board.
#pragma once

#include <utility>

struct MyUtils {
    template <class T>
    static void Swap(T& lhs, T& rhs) {
        T tmp = std::move(lhs);
        lhs = std::move(rhs);
        rhs = std::move(tmp);
    }
};
