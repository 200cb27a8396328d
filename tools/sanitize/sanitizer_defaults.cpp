// Built into every program of the sanitizer build (CMakeLists.txt adds it to each executable).
//
// The leak check's suppressions are those of lsan.supp beside this file, which says why each is
// there; CMakeLists.txt turns the file into the string below, so that they hold for every run
// of these programs, under ctest or not. LSAN_OPTIONS suppressions given at run time add to them.
//
// GCC 12's LeakSanitizer keeps its own list of each thread's dynamic TLS blocks by intercepting
// __tls_get_addr, and it takes a block's bounds from the 16 bytes in front of it whenever the
// block starts 16 bytes into a page, as blocks did under old versions of glibc. Under glibc 2.36
// those bytes are the allocator's chunk header, so when a block happens to land there the leak
// check at exit scans from a small number taken for an address, and its tracer crashes
// ("Tracer caught signal 11"). Where the blocks land depends on the run's allocations, so the
// same test crashes every time in one environment and never in another. The GL driver's
// libraries are loaded with dlopen and give each thread such blocks.
//
// The blocks themselves are heap chunks that the thread's own TLS points to, so the leak check
// still sees what they hold without the list. ASAN_OPTIONS given at run time still win.
#include "lsan_suppressions.h"

extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_suppressions();

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return kLsanSuppressions;
}
