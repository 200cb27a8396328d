#!/usr/bin/env bash
# The .deb on a bare system: builds the package, installs it with apt into a fresh minimal
# Debian 12 tree (debootstrap --variant=minbase) and there
#   - plays a seeded headless bot game, whose summary must equal the build tree's, drawn with
#     EGL (a headless run that cannot draw exits 1);
#   - runs the unpacked .tar.gz from a folder of its own to the same summary;
#   - starts the window under Xvfb, which must reach the main menu with the sound device open
#     (so SDL2_mixer, which the game loads then, was found).
# The bare tree is made once and kept in ${XDG_CACHE_HOME:-~/.cache}/quadrelle (outside the
# checkout), with the packages apt fetched for it; each run works on a throwaway copy of the
# tree, so the cached tree stays bare.
# Skips with one line without root or debootstrap.
# Usage: tools/test-deb.sh [build folder]   (default: build/release, the release preset)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "test-deb: FAILED: $*" >&2
    exit 1
}
skip() {
    echo "test-deb: skipped: $*"
    exit 0
}
[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap and chroot"
command -v debootstrap >/dev/null || skip "no debootstrap (tools/install-deps.sh test installs it)"

started=$SECONDS
build="${1:-build/release}"
if [ "$build" = "build/release" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$(nproc)" --target package >/dev/null 2>&1 ||
        cmake --build --preset release --target package
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_TESTS=OFF \
        -DQUADRELLE_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target package >/dev/null 2>&1 ||
        cmake --build "$build" --target package
fi
build="$(cd "$build" && pwd)"
times="package $((SECONDS - started)) s"
version="$("$build/quadrelle" --version | grep -o '[0-9][0-9.]*' | head -n 1)"
debs=("$build"/quadrelle_"$version"-*_amd64.deb)
deb="${debs[-1]}"
archive="$build/quadrelle-$version-linux-x86_64.tar.gz"
if [ ! -f "$deb" ] || [ ! -f "$archive" ]; then
    fail "no quadrelle $version packages in $build"
fi
echo "test-deb: $(basename "$deb") $(du -k "$deb" | cut -f1) KiB," \
    "$(basename "$archive") $(du -k "$archive" | cut -f1) KiB"
if command -v lintian >/dev/null; then
    # As root lintian says so on stderr; its findings go to stdout.
    lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds errors or warnings"
else
    echo "test-deb: no lintian (tools/install-deps.sh test installs it): the package is not checked"
fi

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle"
base="$cache/bookworm-minbase"
mirror="http://deb.debian.org/debian"
if [ ! -f "$base/.made" ]; then
    echo "test-deb: making the bare Debian 12 tree in $base (once)"
    rm -rf "$base.new"
    mkdir -p "$cache"
    debootstrap --variant=minbase bookworm "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
    chroot "$base.new" apt-get update -qq
    touch "$base.new/.made"
    rm -rf "$base"
    mv "$base.new" "$base"
fi

times+=", tree $((SECONDS - started)) s"
# The throwaway copy: an overlay on the cached tree where the kernel allows one, else a copy.
work="$(mktemp -d /tmp/quadrelle-deb-XXXXXX)"
root="$work/root"
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    # Never delete through a mount still in place (the bound /dev above all).
    if grep -q " $work/" /proc/mounts; then
        echo "test-deb: $work is still mounted on; left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
mkdir -p "$root" "$work/upper" "$work/overlay-work"
if mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" \
    "$root" 2>/dev/null; then
    mounted+=("$root")
else
    cp -a "$base/." "$root/"
fi
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
# The packages apt fetches are kept beside the tree for the next run, not in it.
mkdir -p "$cache/archives/partial"
mount --bind "$cache/archives" "$root/var/cache/apt/archives" &&
    mounted+=("$root/var/cache/apt/archives")
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The copy is thrown away: dpkg need not sync each file it unpacks.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/quadrelle-test-unsafe-io"
cp "$deb" "$root/tmp/quadrelle.deb"
mkdir -p "$root/opt/unpacked here"
tar -xzf "$archive" -C "$root/opt/unpacked here"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
        HOME=/root DEBIAN_FRONTEND=noninteractive "$@"
}
apt_install() {
    # A cached tree's package lists go stale as Debian updates: refreshed once when apt fails.
    in_root apt-get install -y -qq "$@" >"$work/apt.log" 2>&1 ||
        { in_root apt-get update -qq && in_root apt-get install -y -qq "$@" >"$work/apt.log" 2>&1; } ||
        { tail -n 20 "$work/apt.log" >&2; return 1; }
}

# First without the Recommends. A headless run either draws or stops with code 1 and one line,
# never writing a screenshot of nothing: so too where EGL finds no driver at all.
apt_install --no-install-recommends /tmp/quadrelle.deb
[ -x "$root/usr/games/quadrelle" ] || fail "the package put no /usr/games/quadrelle"
bare_run() {
    local name="$1" status=0
    shift
    rm -f "$root/tmp/bare.png"
    in_root env SDL_AUDIODRIVER=dummy "$@" quadrelle --headless --frames 30 --seed 1 \
        --data-dir /tmp/data-bare --screenshot /tmp/bare.png 2>"$work/bare.log" || status=$?
    if [ "$status" -eq 0 ] && [ -s "$root/tmp/bare.png" ]; then
        echo "test-deb: $name: draws"
    # The game's own lines: Mesa's loader may add warnings of its own.
    elif [ "$status" -eq 1 ] && [ "$(grep -c '^quadrelle: ' "$work/bare.log")" -eq 1 ] &&
        grep -q -- "--null-renderer" "$work/bare.log" && [ ! -e "$root/tmp/bare.png" ]; then
        echo "test-deb: $name: $(sed -n 's/^quadrelle: //p' "$work/bare.log")"
    else
        cat "$work/bare.log" >&2
        fail "$name: exit code $status, $(grep -c '^quadrelle: ' "$work/bare.log") lines of the game's"
    fi
}
bare_run "without the Recommends"
bare_run "with no EGL driver" __EGL_VENDOR_LIBRARY_DIRS=/nonexistent
grep -q "cannot render" "$work/bare.log" || fail "a run with no EGL driver drew"
# shellcheck disable=SC2046  # one word per package
apt_install $(dpkg-deb -f "$deb" Recommends | tr -d ',')
times+=", installed $((SECONDS - started)) s"

# The seeded game, in the build tree and in the bare system.
game=(--headless --bot --mode survival --seconds 30 --seed 20261225)
SDL_AUDIODRIVER=dummy "$build/quadrelle" "${game[@]}" --data-dir "$work/data" \
    --summary "$work/expected.json" 2>"$work/expected.log" ||
    { cat "$work/expected.log" >&2; fail "the build tree's game"; }
in_root env SDL_AUDIODRIVER=dummy quadrelle "${game[@]}" --data-dir /tmp/data \
    --summary /tmp/summary.json --screenshot /tmp/shot.png 2>"$work/game.log" ||
    { cat "$work/game.log" >&2; fail "the installed game did not run"; }
cmp -s "$work/expected.json" "$root/tmp/summary.json" ||
    { diff "$work/expected.json" "$root/tmp/summary.json" >&2; fail "the installed game's summary differs"; }
[ -s "$root/tmp/shot.png" ] || fail "the installed game wrote no screenshot"

# The archive, unpacked into a folder with a space, started from elsewhere.
in_root sh -c 'cd / && SDL_AUDIODRIVER=dummy "/opt/unpacked here/quadrelle-'"$version"'-linux-x86_64/bin/quadrelle" "$@"' \
    sh "${game[@]}" --data-dir /tmp/data-archive --summary /tmp/archive.json 2>"$work/archive.log" ||
    { cat "$work/archive.log" >&2; fail "the unpacked archive's game"; }
cmp -s "$work/expected.json" "$root/tmp/archive.json" ||
    { diff "$work/expected.json" "$root/tmp/archive.json" >&2; fail "the unpacked archive's summary differs"; }
entry="$root/opt/unpacked here/quadrelle-$version-linux-x86_64/share/applications/org.quadrelle.Quadrelle.desktop"
grep -qx "Exec=quadrelle" "$entry" || fail "the archive's desktop entry names $(grep ^Exec= "$entry")"

times+=", games $((SECONDS - started)) s"
# The window, under a virtual X server: it shows the main menu (scene 0).
apt_install xvfb xauth
times+=", xvfb $((SECONDS - started)) s"
in_root env SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1366x768x24" \
    quadrelle --frames 90 --data-dir /tmp/data-window --summary /tmp/window.json 2>"$work/window.log" ||
    { cat "$work/window.log" >&2; fail "the window did not start"; }
grep -q '"scene":0' "$root/tmp/window.json" ||
    { cat "$root/tmp/window.json" "$work/window.log" >&2; fail "the window did not reach the menu"; }
grep -q "sound device open" "$work/window.log" ||
    { cat "$work/window.log" >&2; fail "the window's game found no SDL2_mixer"; }
sed -n 's/.*\(video .*\) samples per pixel.*/test-deb: window: \1 samples per pixel/p' "$work/window.log" | head -n 1

echo "test-deb: passed in $((SECONDS - started)) s ($times)"
