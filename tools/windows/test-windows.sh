#!/usr/bin/env bash
# The Windows build, tested under wine: builds the libraries once (build-deps.sh, cached outside
# the checkout), cross-builds the game, its tests and the zip with the windows preset, runs the
# tests under wine, unpacks the zip and plays a seeded headless bot game from it whose summary
# must equal the one the Linux build gives. Skips with one line when mingw-w64 or wine is
# missing and cannot be installed.
# Usage: tools/windows/test-windows.sh [linux-quadrelle-binary]   (default build/dev/quadrelle)
# QUADRELLE_WINDOWS_BUILD names another build folder than the preset's build/windows.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
linux_binary="${1:-build/dev/quadrelle}"
build="${QUADRELLE_WINDOWS_BUILD:-build/windows}"

need=(x86_64-w64-mingw32-g++-posix wine xvfb-run tclsh dpkg-source)
have_all() {
    for tool in "${need[@]}"; do command -v "$tool" >/dev/null || return 1; done
}
have_all || tools/install-deps.sh windows >/dev/null 2>&1 || true
if ! have_all; then
    echo "Windows build: skipped (mingw-w64 or wine cannot be installed here)"
    exit 0
fi

tools/windows/build-deps.sh
deps_ready=$(date +%s)
jobs="$(nproc)"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" -j"$jobs"
built=$(date +%s)

# wine's GL goes through the X server's GLX (Mesa llvmpipe under Xvfb); one server for all.
display_run() {
    xvfb-run -a -s "-screen 0 1366x768x24" "$@"
}
display_run ctest --test-dir "$build" -j"$jobs" --output-on-failure
tested=$(date +%s)

# The zip as a player gets it: unpacked, run with nothing but wine, its own DLLs beside it.
zip_file="$(ls "$build"/quadrelle-*-windows-x86_64.zip)"
unpacked="$build/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$(cd - >/dev/null && realpath "$zip_file")")
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle"

# The same seeded game on both builds, each drawing with its GL renderer (the Windows one in a
# hidden window, the Linux one offscreen): the summaries must match byte for byte.
out="$build/seeded"
rm -rf "$out"
mkdir -p "$out"
game=(--headless --bot --mode survival --seconds 30 --seed 7)
"$linux_binary" "${game[@]}" --data-dir "$out/linux-data" --summary "$out/linux.json" \
    >"$out/linux.log" 2>&1
WINEPREFIX="$cache/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    display_run wine "$unpacked/quadrelle/quadrelle.exe" "${game[@]}" \
    --data-dir "$out/windows-data" --summary "$out/windows.json" >"$out/windows.log" 2>&1
if ! cmp -s "$out/linux.json" "$out/windows.json"; then
    echo "Windows build: the seeded summary differs from Linux's ($out)" >&2
    diff <(tr ',' '\n' <"$out/linux.json") <(tr ',' '\n' <"$out/windows.json") >&2 || true
    cat "$out/windows.log" >&2
    exit 1
fi
echo "Windows build: the seeded summary from the unpacked zip equals Linux's"
echo "Windows build: $(basename "$zip_file") $(du -k "$zip_file" | cut -f1) KiB; libraries" \
    "$((deps_ready - start)) s, build $((built - deps_ready)) s, tests under wine" \
    "$((tested - built)) s, seeded runs $(($(date +%s) - tested)) s"
