#!/usr/bin/env bash
# The web page tested in headless Chromium (tools/web/browser-test.js): served from a local port,
# opened in a 390x844 phone viewport with touch, played by taps and swipes, a seeded bot game
# compared with the native build's, the save and the preferences checked across reloads; prints
# the download size, the first frame's time and the frames per second of 20 s of play. Skips with
# one line when Chromium, node or npm's playwright-core cannot be had.
# Usage: tools/web/test-web.sh [native-quadrelle-binary] [page-folder]
#   (defaults build/dev/quadrelle and build/web, which holds quadrelle.html/.js/.wasm/.data;
#   without a page folder the web preset builds it first)
# QUADRELLE_WEB_SHOTS names a folder for the screenshots of the menu and of play.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
native="${1:-build/dev/quadrelle}"
page="${2:-build/web}"
# playwright-core drives the system's Chromium: it is fetched from npm once, into the cache
# (no browser download), and pinned so that every run drives it the same way.
playwright_version=1.66.1
npm_dir="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle/npm"

have_tools() {
    command -v node >/dev/null && command -v npm >/dev/null &&
        [ -x "${QUADRELLE_CHROMIUM:-/usr/bin/chromium}" ]
}
have_tools || tools/install-deps.sh web >/dev/null 2>&1 || true
if ! have_tools; then
    echo "Web page test: skipped (Chromium, node or npm cannot be installed here)"
    exit 0
fi
if [ ! -f "$npm_dir/node_modules/playwright-core/package.json" ] ||
    ! grep -q "\"version\": \"$playwright_version\"" \
        "$npm_dir/node_modules/playwright-core/package.json"; then
    mkdir -p "$npm_dir"
    if ! npm install --prefix "$npm_dir" --no-audit --no-fund --loglevel=error \
        "playwright-core@$playwright_version" >"$npm_dir/install.log" 2>&1; then
        echo "Web page test: skipped (npm cannot fetch playwright-core; $npm_dir/install.log)"
        exit 0
    fi
fi
# Without a page folder named, the page is built first with the web preset (its libraries once,
# from Debian's sources, into the cache); where emscripten cannot be had that skips too.
if [ $# -lt 2 ]; then
    if ! command -v emcc >/dev/null; then
        echo "Web page test: skipped (emscripten cannot be installed here)"
        exit 0
    fi
    tools/web/build-deps.sh
    cmake --preset web >/dev/null
    cmake --build --preset web -j"$(nproc)"
fi
built=$(date +%s)
for file in quadrelle.html quadrelle.js quadrelle.wasm quadrelle.data; do
    if [ ! -f "$page/$file" ]; then
        echo "Web page test: no $page/$file (build the page first: cmake --preset web)" >&2
        exit 1
    fi
done
if [ ! -x "$native" ]; then
    echo "Web page test: no native build at $native" >&2
    exit 1
fi

out="$page/browser-test"
rm -rf "$out"
mkdir -p "$out"
shots=()
if [ -n "${QUADRELLE_WEB_SHOTS:-}" ]; then shots=(--shots "$QUADRELLE_WEB_SHOTS"); fi
status=0
NODE_PATH="$npm_dir/node_modules" node tools/web/browser-test.js --page "$page" \
    --native "$native" --out "$out" "${shots[@]}" | tee "$out/log.txt" || status=$?
echo "Web page test: $((built - start)) s to build, $(($(date +%s) - built)) s in the browser"
exit "$status"
