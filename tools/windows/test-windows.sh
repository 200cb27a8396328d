#!/usr/bin/env bash
# The Windows build, tested under wine: builds the libraries once (build-deps.sh, cached outside
# the checkout), cross-builds the game, its tests and the zip with the windows preset, runs the
# tests under wine, and plays a seeded headless bot game whose summary must equal the one the
# Linux build (the dev preset's, or $1) gives. Skips with one line when mingw-w64 or wine is
# missing and cannot be installed.
# Usage: tools/windows/test-windows.sh [linux-quadrelle-binary]
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
linux_binary="${1:-build/dev/quadrelle}"

need=(x86_64-w64-mingw32-g++-posix wine xvfb-run tclsh zip)
have_all() {
    for tool in "${need[@]}"; do command -v "$tool" >/dev/null || return 1; done
}
if ! have_all; then
    tools/install-deps.sh windows >/dev/null 2>&1 || true
fi
if ! have_all; then
    echo "Windows build: skipped (mingw-w64 or wine not installable here)"
    exit 0
fi

tools/windows/build-deps.sh
jobs="$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
built=$(date +%s)

# wine's GL goes through the X server's GLX (Mesa llvmpipe under Xvfb); one server for all.
display_run() {
    xvfb-run -a -s "-screen 0 1366x768x24" "$@"
}
display_run ctest --preset windows -j"$jobs"
tested=$(date +%s)

# The same seeded game on both builds, each drawing with its GL renderer (the Windows one in a
# hidden window, the Linux one offscreen): the summaries must match byte for byte.
out="build/windows/seeded"
mkdir -p "$out"
game=(--headless --bot --mode survival --seconds 30 --seed 7)
"$linux_binary" "${game[@]}" --data-dir "$out/linux-data" --summary "$out/linux.json" \
    >/dev/null 2>&1
display_run tools/windows/wine-run.sh build/windows/quadrelle.exe "${game[@]}" \
    --data-dir "$out/windows-data" --summary "$out/windows.json" >/dev/null 2>&1
if ! cmp -s "$out/linux.json" "$out/windows.json"; then
    echo "Windows build: the seeded summary differs from Linux's" >&2
    diff <(tr ',' '\n' <"$out/linux.json") <(tr ',' '\n' <"$out/windows.json") >&2 || true
    exit 1
fi
echo "Windows build: seeded summary equals Linux's"

zip_file="$(ls build/windows/quadrelle-*-windows-x86_64.zip)"
echo "Windows build: $(basename "$zip_file") $(du -k "$zip_file" | cut -f1) KiB;" \
    "build $((built - start)) s, tests $((tested - built)) s, seeded run $(($(date +%s) - tested)) s"
