// std::bit_cast from <bit>, or where the standard library predates it (the web build's) the
// same function over the compiler's builtin, which that library's compiler has.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// The builtin refuses types that are not trivially copyable.
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
