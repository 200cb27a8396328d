#!/usr/bin/env bash
# Installs what the game needs, builds the release preset and starts the game.
# Extra arguments go to the game (e.g. ./run.sh --headless --frames 120 --screenshot x.png).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec ./build/release/quadrelle "$@"
