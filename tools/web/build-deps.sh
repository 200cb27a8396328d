#!/usr/bin/env bash
# Builds the libraries the web build links, SDL2, SDL2_mixer (WAV, and Ogg Vorbis through its
# own stb_vorbis decoder) and SQLite, for WebAssembly with Debian's emscripten from Debian's
# source packages, into a cache outside the checkout:
#   ${XDG_CACHE_HOME:-~/.cache}/quadrelle/web-deps/<versions>/   (include/, lib/, em-cache/)
# and points web-deps/current at it; the toolchain file (tools/web/emscripten.cmake) looks there.
# em-cache/ is a writable copy of emscripten's own cache (its libc, libc++, GL and the rest):
# the system's copy is frozen and read-only, and the build needs a few library variants that
# are not in it. Does nothing when the folder for these versions is already complete.
# Needs: emscripten, cmake, tcl (SQLite's single-file source is generated), dpkg-dev, and a
# deb-src entry for the system's Debian mirror, which it adds when missing.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle"
jobs="$(nproc)"
if [ "$jobs" -gt 8 ]; then jobs=8; fi
here="$(cd "$(dirname "$0")" && pwd)"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Source lines for the same mirror and suites as the binary packages, so that `apt-get source`
# finds the very versions Debian ships.
ensure_deb_src() {
    if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        return
    fi
    local list=/etc/apt/sources.list.d/quadrelle-deb-src.sources
    echo "Adding Debian source lines: $list"
    $sudo tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo apt-get update -qq
}

version_of() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

if [ ! -f /usr/share/emscripten/emscripten-version.txt ]; then
    echo "build-deps: no emscripten (tools/install-deps.sh web installs it)" >&2
    exit 1
fi
em_version="$(tr -d '"\n ' </usr/share/emscripten/emscripten-version.txt)"
ensure_deb_src
sdl_version="$(version_of libsdl2)"
mixer_version="$(version_of libsdl2-mixer)"
sqlite_version="$(version_of sqlite3)"
for v in "$sdl_version" "$mixer_version" "$sqlite_version"; do
    if [ -z "$v" ]; then
        echo "build-deps: a source package was not found (apt-get source)" >&2
        exit 1
    fi
done
key="em-${em_version}_sdl2-${sdl_version}_mixer-${mixer_version}_sqlite-${sqlite_version}"
key="${key//[:+~]/-}"
prefix="$cache/web-deps/$key"

# Header-only parts, the same files the Linux build compiles against, copied from the system's
# packages each time (cheap) so that they follow its updates: glm and stb. Copied with their
# times, so that an unchanged header rebuilds nothing. GL ES 3 comes with emscripten.
copy_headers() {
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    rm -rf "$prefix/include/glm" "$prefix/include/stb" "$prefix/share/cmake/glm"
    cp -rp /usr/include/glm /usr/include/stb "$prefix/include/"
    cp -rp /usr/share/cmake/glm "$prefix/share/cmake/"
}

if [ -f "$prefix/.complete" ]; then
    copy_headers
    ln -sfn "$key" "$cache/web-deps/current"
    exit 0
fi

work="$cache/web-deps/src-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
echo "Copying emscripten's cache into $prefix/em-cache"
cp -a /usr/share/emscripten/cache "$prefix/em-cache"
rm -f "$prefix/em-cache/cache.lock"
export QUADRELLE_WEB_DEPS="$prefix"
export PATH="$here/bin:$PATH"

cd "$work"
echo "Fetching Debian sources into $work"
apt-get source -qq libsdl2="$sdl_version" libsdl2-mixer="$mixer_version" \
    sqlite3="$sqlite_version" >/dev/null 2>&1 ||
    apt-get source libsdl2="$sdl_version" libsdl2-mixer="$mixer_version" \
        sqlite3="$sqlite_version"

cmake_web=(-G "Unix Makefiles"
           -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
           -DCMAKE_C_COMPILER="$here/bin/emcc" -DCMAKE_CXX_COMPILER="$here/bin/em++"
           -DCMAKE_AR="$here/bin/emar" -DCMAKE_RANLIB="$here/bin/emranlib"
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
           -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

echo "Building SDL2 $sdl_version"
# Without threads: the page is not served cross-origin isolated, so it has no shared memory.
cmake -S libsdl2-[0-9]*/ -B build-sdl2 "${cmake_web[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_THREADS=OFF >/dev/null
cmake --build build-sdl2 -j"$jobs" >/dev/null
cmake --install build-sdl2 >/dev/null

echo "Building SDL2_mixer $mixer_version"
# WAV for the sounds and Ogg Vorbis for the music, the latter through the decoder inside
# SDL_mixer's source (stb_vorbis): the other codecs would need libraries of their own.
cmake -S libsdl2-mixer-[0-9]*/ -B build-mixer "${cmake_web[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON >/dev/null
cmake --build build-mixer -j"$jobs" >/dev/null
cmake --install build-mixer >/dev/null

echo "Building SQLite $sqlite_version"
# The single-file source is generated by the project's own build on this machine, then
# compiled for the web into a static library: one thread, no extensions to load.
sqlite_src="$(ls -d sqlite3-[0-9]*/ | head -1)"
mkdir -p build-sqlite
(cd build-sqlite && "../$sqlite_src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
"$here/bin/emcc" -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c \
    build-sqlite/sqlite3.c -o build-sqlite/sqlite3.o
"$here/bin/emar" rcs "$prefix/lib/libsqlite3.a" build-sqlite/sqlite3.o
cp build-sqlite/sqlite3.h build-sqlite/sqlite3ext.h "$prefix/include/"

cd "$cache"
rm -rf "$work"
copy_headers
touch "$prefix/.complete"
ln -sfn "$key" "$cache/web-deps/current"
echo "Web libraries ready in $prefix"
