#!/usr/bin/env bash
# Installs what the tests need, then builds and runs: the unit and integration tests (dev
# preset), the same under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded ones under
# ThreadSanitizer, the save-file fuzzer for a bounded time and the preferences, input-script and
# font-file fuzzers for a few seconds, the packages on a bare system (tools/test-deb.sh), the
# Windows build under wine (tools/windows/test-windows.sh), the web page in headless Chromium
# (tools/web/test-web.sh), and the benchmarks once (their figures are printed, not judged here).
# Each part's time is printed as it ends, and all of them again at the end.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
jobs="$(nproc)"

times=()
part_start=$SECONDS
# Ends a part: its time, printed now and kept for the list at the end.
part() {
    local line
    line="$(printf '%-10s %4d s' "$1" $((SECONDS - part_start)))"
    echo "test.sh: $line"
    times+=("$line")
    part_start=$SECONDS
}

# Every C++ file as .clang-format makes it.
tools/check-format.sh
part format

cmake --preset dev >/dev/null
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"
part dev

# clang-tidy's fault-finding checks (.clang-tidy) over the dev build's sources; files found
# clean before are remembered by content, so a warm run takes seconds.
tools/run-tidy.sh build/dev
part tidy

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"
part sanitize

# The threaded tests under ThreadSanitizer (the preset's filter names them: the game service's
# worker, the sound device's opening, the save store's writes, the fonts' loading, the logger).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs"
ctest --preset tsan -j"$jobs"
part tsan

# The .deb installed with apt into a bare Debian 12 and played there (skips without root).
tools/test-deb.sh
part deb

# The Windows zip cross-built, its tests run under wine and its seeded game checked against
# the Linux build's (skips with one line where mingw-w64 or wine cannot be installed).
tools/windows/test-windows.sh build/dev/quadrelle
part windows

# The web page built with the web preset and played in headless Chromium in a phone's viewport:
# touch, a seeded summary equal to Linux's, the save across reloads (skips with one line where
# emscripten, Chromium or npm's playwright-core cannot be had).
tools/web/test-web.sh build/dev/quadrelle
part web

tools/run_fuzz.sh "${QUADRELLE_FUZZ_SECONDS:-60}" save_file
tools/run_fuzz.sh "${QUADRELLE_PARSER_FUZZ_SECONDS:-5}" preferences input_script font_file
part fuzz

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target quadrelle_bench
./build/bench/quadrelle_bench --benchmark_min_time=0.2
part bench

printf 'test.sh: %s\n' "${times[@]}"
echo "test.sh: passed in $SECONDS s"
