#!/usr/bin/env bash
# Runs a program of the Windows build under wine, in the project's own prefix (made once by
# build-deps.sh), finding the DLLs of the cached libraries and of the mingw runtime.
# Usage: tools/windows/wine-run.sh program.exe [arguments...]
set -euo pipefail
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle"
export WINEPREFIX="${WINEPREFIX:-$cache/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
pthread="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
deps="${QUADRELLE_MINGW_DEPS:-$cache/mingw-deps/current}/bin"
# winepath turns each folder into its Windows form (Z:\...); ';' separates them.
path=""
for folder in "$deps" "$runtime" "$pthread"; do
    path="${path:+$path;}Z:${folder//\//\\}"
done
export WINEPATH="$path"
exec wine "$@"
