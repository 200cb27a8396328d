#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when any is missing.
# Usage: tools/install-deps.sh [build|test|bench|windows|web]
# bench adds a virtual X server, a window manager and xdotool for the windowed benchmark
# (tools/perf-bench.py).
set -euo pipefail

# The game loads SDL2_mixer when the sound device opens rather than linking it: the -dev package
# gives the build its header, libsdl2-mixer-2.0-0 the library the game loads at run time.
# fonts-quicksand: the .deb takes its fonts from that package (cmake/Packaging.cmake).
packages=(build-essential cmake pkg-config
          libsdl2-dev libsdl2-mixer-dev libsdl2-mixer-2.0-0 libglm-dev libstb-dev libsqlite3-dev
          libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
          fonts-quicksand)
if [ "${1:-build}" = "test" ]; then
    # appstream and desktop-file-utils check the installed desktop entry and metadata;
    # debootstrap makes the bare system tools/test-deb.sh installs the .deb into, lintian
    # checks that package; clang-format and clang-tidy keep the sources to the house style;
    # vorbis-tools' oggenc makes the Ogg Vorbis files the music stream tests play.
    packages+=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
               clang-format clang-tidy vorbis-tools
               appstream desktop-file-utils
               debootstrap lintian)
fi
if [ "${1:-build}" = "bench" ]; then
    packages+=(libbenchmark-dev xvfb openbox xdotool)
fi
if [ "${1:-build}" = "windows" ]; then
    # The Windows cross build and its tests under wine (tools/windows/test-windows.sh, which
    # skips when these cannot be had): mingw-w64 with posix threads, dpkg-dev and tcl to fetch
    # and build the libraries from Debian's sources, wine and a virtual X server for its GL.
    packages=(cmake g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
              binutils-mingw-w64-x86-64 dpkg-dev tcl wine wine64 xvfb xauth
              libgles-dev libglm-dev libstb-dev)
fi
if [ "${1:-build}" = "web" ]; then
    # The web build (tools/web/build-deps.sh, the "web" preset) and its browser test: Debian's
    # emscripten, dpkg-dev and tcl to fetch and build the libraries from Debian's sources,
    # vorbis-tools to encode the music, chromium and node for the test (npm fetches its
    # playwright-core; a node that brings its own npm needs no npm package).
    packages=(cmake emscripten dpkg-dev tcl vorbis-tools chromium nodejs libglm-dev libstb-dev)
    if ! command -v npm >/dev/null; then packages+=(npm); fi
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
