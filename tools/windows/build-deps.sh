#!/usr/bin/env bash
# Builds the libraries the Windows build links, SDL2, SDL2_mixer, SQLite and googletest, for
# x86_64-w64-mingw32 from Debian's source packages, into a cache outside the checkout:
#   ${XDG_CACHE_HOME:-~/.cache}/quadrelle/mingw-deps/<versions>/   (include/, lib/, bin/)
# and points mingw-deps/current at it; the toolchain file (tools/windows/mingw-w64.cmake) looks
# there. Does nothing when the folder for these source versions is already complete.
# Also creates the wine prefix the tests run in (cache/quadrelle/wine), once.
# Needs: mingw-w64, cmake, tcl (SQLite's single-file source is generated), dpkg-dev, and a
# deb-src entry for the system's Debian mirror, which it adds when missing.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle"
jobs="$(nproc)"
triple=x86_64-w64-mingw32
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
    $sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
}

version_of() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

ensure_deb_src
sdl_version="$(version_of libsdl2)"
mixer_version="$(version_of libsdl2-mixer)"
sqlite_version="$(version_of sqlite3)"
gtest_version="$(version_of googletest)"
for v in "$sdl_version" "$mixer_version" "$sqlite_version" "$gtest_version"; do
    if [ -z "$v" ]; then
        echo "build-deps: a source package was not found (apt-get source)" >&2
        exit 1
    fi
done
key="sdl2-${sdl_version}_mixer-${mixer_version}_sqlite-${sqlite_version}_gtest-${gtest_version}"
key="${key//[:+~]/-}"
prefix="$cache/mingw-deps/$key"

make_wine_prefix() {
    local wineprefix="$cache/wine"
    if [ -f "$wineprefix/system.reg" ]; then return; fi
    if ! command -v wine >/dev/null; then return; fi
    echo "Creating the wine prefix $wineprefix"
    mkdir -p "$wineprefix"
    # No Mono or Gecko installer dialogs: the programs run here need neither.
    WINEPREFIX="$wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        wineboot --init >/dev/null 2>&1
    WINEPREFIX="$wineprefix" wineserver --wait || true
}

# Header-only parts, the same files the Linux build compiles against, copied from the system's
# packages each time (cheap) so that they follow its updates: glm and stb, and the GL ES 3 and
# Khronos platform headers (declarations only: the Windows build loads every entry point at run
# time). Copied with their times, so that an unchanged header rebuilds nothing.
copy_headers() {
    mkdir -p "$prefix/include/GLES2" "$prefix/include/GLES3" "$prefix/include/KHR" \
        "$prefix/share/cmake"
    cp -p /usr/include/GLES2/gl2ext.h /usr/include/GLES2/gl2platform.h "$prefix/include/GLES2/"
    cp -p /usr/include/GLES3/gl3.h /usr/include/GLES3/gl3platform.h "$prefix/include/GLES3/"
    cp -p /usr/include/KHR/khrplatform.h "$prefix/include/KHR/"
    rm -rf "$prefix/include/glm" "$prefix/include/stb" "$prefix/share/cmake/glm"
    cp -rp /usr/include/glm /usr/include/stb "$prefix/include/"
    cp -rp /usr/share/cmake/glm "$prefix/share/cmake/"
}

if [ -f "$prefix/.complete" ]; then
    copy_headers
    ln -sfn "$key" "$cache/mingw-deps/current"
    make_wine_prefix
    exit 0
fi

work="$cache/mingw-deps/src-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
echo "Fetching Debian sources into $work"
apt-get source -qq libsdl2="$sdl_version" libsdl2-mixer="$mixer_version" \
    sqlite3="$sqlite_version" googletest="$gtest_version" >/dev/null 2>&1 ||
    apt-get source libsdl2="$sdl_version" libsdl2-mixer="$mixer_version" \
        sqlite3="$sqlite_version" googletest="$gtest_version"

toolchain="$here/mingw-w64.cmake"
cmake_cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUADRELLE_MINGW_DEPS="$prefix"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

echo "Building SDL2 $sdl_version"
cmake -S libsdl2-[0-9]*/ -B build-sdl2 "${cmake_cross[@]}" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
    -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF >/dev/null
cmake --build build-sdl2 -j"$jobs" >/dev/null
cmake --install build-sdl2 >/dev/null

echo "Building SDL2_mixer $mixer_version"
# WAV is the only format the game plays; the other codecs would need libraries of their own.
cmake -S libsdl2-mixer-[0-9]*/ -B build-mixer "${cmake_cross[@]}" -DSDL2_DIR="$prefix/cmake" \
    -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_WAVE=ON >/dev/null
cmake --build build-mixer -j"$jobs" >/dev/null
cmake --install build-mixer >/dev/null

echo "Building SQLite $sqlite_version"
# The single-file source is generated by the project's own build on this machine, then
# compiled for Windows into a static library.
sqlite_src="$(ls -d sqlite3-[0-9]*/ | head -1)"
mkdir -p build-sqlite
(cd build-sqlite && "../$sqlite_src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
"$triple-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c \
    build-sqlite/sqlite3.c -o build-sqlite/sqlite3.o
"$triple-ar" rcs "$prefix/lib/libsqlite3.a" build-sqlite/sqlite3.o
cp build-sqlite/sqlite3.h build-sqlite/sqlite3ext.h "$prefix/include/"

echo "Building googletest $gtest_version"
cmake -S googletest-[0-9]*/ -B build-gtest "${cmake_cross[@]}" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build build-gtest -j"$jobs" >/dev/null
cmake --install build-gtest >/dev/null

cd "$cache"
rm -rf "$work"
copy_headers
touch "$prefix/.complete"
ln -sfn "$key" "$cache/mingw-deps/current"
make_wine_prefix
echo "Windows libraries ready in $prefix"
