// Setting and clearing environment variables in tests, on POSIX systems and Windows alike (the
// Windows C library has no setenv; _putenv_s updates the process environment that SDL reads).
#pragma once

#include <cstdlib>

namespace testing_support {

inline void SetEnv(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

inline void UnsetEnv(const char* name) {
#if defined(_WIN32)
    // An empty value removes the variable.
    _putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

}  // namespace testing_support
