#!/usr/bin/env bash
# Pictures of every screen of the game at three sizes:
#   540x960    headless, the game's own --screenshot of its offscreen frame;
#   1366x768   windowed on a virtual X screen under a window manager: the game picks its first
#              window's size and place, and the picture is the whole X screen (frame included);
#   1920x1080  fullscreen (the kept fullscreen preference) on a virtual X screen of that size,
#              the whole X screen again.
# Each screen is reached by an input script from a fresh copy of a prepared data folder, with a
# fixed seed, so that a second run gives the same pictures. Output: OUT/<size>/<screen>.png.
#
# usage: tools/screenshots.sh [--bin PATH] [--sizes "540x960 1366x768 1920x1080"] [--quick]
#                             [--long] [--jobs N] [--fast] [--list] OUT
#   --bin    the game binary (default: $QUADRELLE_BIN, else build/release/quadrelle)
#   --sizes  1366x768 and 1920x1080 are taken as above, any other WxH headless (320x480...)
#   --quick  leaves out the one long game (a STANDARD game that opens SURVIVAL, 4.5 minutes of
#            play; headless it takes two minutes of rendering, windowed as long as it plays) and
#            three moments of play (near the top, TIME TRIAL's last seconds, BRICK PICK's target)
#   --long   takes that game in the windowed sizes too, each on a screen of its own beside the
#            others (by default only headless); the run then lasts about five minutes
#   --jobs N headless pictures made at a time (default 4)
#   --fast   headless pictures drawn at the fast quality (no edge smoothing): for a check that
#            every screen is reached, a third quicker
#   --only "NAME..."  takes only the screens named
#   --list   prints the screens' names, one a line, and exits
# The windowed sizes need Xvfb, openbox and ImageMagick's import; without them they are skipped
# with one line.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${QUADRELLE_BIN:-$here/build/release/quadrelle}
sizes="540x960 1366x768 1920x1080"
quick=0
long=0
list=0
only=""
fast=0
jobs=4
out=""
while [ $# -gt 0 ]; do
    case $1 in
        --bin) bin=$2; shift 2 ;;
        --sizes) sizes=$2; shift 2 ;;
        --quick) quick=1; shift ;;
        --long) long=1; shift ;;
        --list) list=1; shift ;;
        --jobs) jobs=$2; shift 2 ;;
        --fast) fast=1; shift ;;
        --only) only=$2; shift 2 ;;
        -h | --help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
        -*) echo "screenshots: unknown option $1" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done

# One screen a line: name | data folder | seconds of game time at the picture | game options |
# input script, its lines split by ';'. Data folders: fresh (nothing saved), seen (only the
# HOW TO PLAY card seen), open (every mode open, a few games in the leaderboards).
# Seeds and drops were picked so that each game ends where the picture needs it: STANDARD seed 9,
# SURVIVAL seed 12 and BRICK PICK seed 6 lose in under 8 s with a first score (NEW BEST), the TIME
# TRIAL drops score 16 before the clock runs out at 27 s, STANDARD seed 22 reaches 1316 and loses
# at 260 s. The game-over card is settled 6.5 s after the game ends.
all_screens() {
    cat <<'EOF'
menu|fresh|2.5||
modes-locked|fresh|2.0||0.5 key Return
modes-open|open|2.0||0.5 key Return
mode-locked-dialog|fresh|2.5||0.5 key Return;0.8 key Down;1.1 key Return
how-to-play|fresh|2.5||0.5 key Return;1.0 key Return
how-to-play-again|open|2.5||0.5 key Return;0.8 key Tab shift;1.1 key Return
play|open|12|--mode standard --bot --seed 19|
pause|open|6|--mode standard --bot --seed 19|4 key P
gameover-standard|seen|11|--mode standard --bot --seed 9|
gameover-survival|seen|13.6|--mode survival --bot --seed 12|
gameover-time-trial|seen|33.5|--mode time-trial --seed 24|1.5 key Down;4 key Down
gameover-brick-pick|seen|11.2|--mode brick-pick --bot --seed 6|
scores|open|2.5||0.5 key Tab;0.7 key Tab;0.9 key Return
awards|open|2.5||0.5 key Tab;0.7 key Tab;0.9 key Tab;1.1 key Return
leaving|fresh|2.0||0.5 key Escape
share|fresh|2.5||0.5 key Tab;0.7 key Tab;0.9 key Tab;1.1 key Tab;1.3 key Return
settings|open|2.0||0.5 key Down;0.6 key Right;0.7 key Right;0.8 key Return
controls|open|2.6||0.5 key Down;0.6 key Right;0.7 key Right;0.8 key Return;1.0 key Down;1.1 key Down;1.2 key Down;1.3 key Return
settings-pause|open|6.2|--mode standard --bot --seed 19|4 key P;4.8 key Down;4.9 key Down;5.0 key Return
leave-run|open|6.1|--mode standard --bot --seed 19|4 key P;4.8 key Tab shift;4.9 key Return
EOF
    if [ "$quick" = 0 ]; then
        # Moments of play: STANDARD seed 6 a second before its stack tops out, the TIME TRIAL
        # above in its last seconds, a BRICK PICK target.
        cat <<'EOF'
play-near-limit|seen|13.2|--mode standard --bot --seed 6|
play-time-trial-end|seen|24.5|--mode time-trial --seed 24|1.5 key Down;4 key Down
play-brick-pick|open|10|--mode brick-pick --bot --seed 10|
gameover-standard-unlock|seen|267|--mode standard --bot --seed 22|
EOF
    fi
}

# The screens taken: all, or those --only names.
screens() {
    local line
    all_screens | while IFS= read -r line; do
        if [ -z "$only" ] || [[ " $only " == *" ${line%%|*} "* ]]; then echo "$line"; fi
    done
}

if [ "$list" = 1 ]; then
    screens | cut -d'|' -f1
    exit 0
fi
if [ -z "$out" ]; then
    echo "usage: tools/screenshots.sh [--bin PATH] [--sizes LIST] [--quick] [--long] [--jobs N]" \
        "[--fast] [--list] OUT" >&2
    exit 2
fi
if ! [ -x "$bin" ]; then
    echo "screenshots: no game binary at $bin (build it, or pass --bin)" >&2
    exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d /tmp/quadrelle-shots.XXXXXX)
cleanup() {
    # Only the X servers and window managers this script started, by the ids they left.
    local pid
    for pid in $(cat "$work"/pids-* 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

# The save file as the game writes it: one record of five 32-bit floats in the binary message
# layout the game reads, here bests that open every mode (STANDARD 1412, last score 220,
# SURVIVAL 1520, TIME TRIAL 1650, BRICK PICK 240).
write_save() {
    local name
    {
        # Header: root object 1, no headers (-1), format 1.0.
        printf '\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00'
        # Library 2, then the class record: object 1, its name and five members.
        printf '\x0c\x02\x00\x00\x00\x0f%s' Assembly-CSharp
        printf '\x05\x01\x00\x00\x00\x0a%s\x05\x00\x00\x00' PlayerData
        for name in topScore currentScore topScoreSurvival topScoreTimeChallenge \
            topScoreBrickPick; do
            printf "\\x$(printf %02x "${#name}")%s" "$name"
        done
        # Each a primitive, a Single; the class's library.
        printf '\x00\x00\x00\x00\x00\x0b\x0b\x0b\x0b\x0b\x02\x00\x00\x00'
        # The five values as little-endian floats; the message end.
        printf '\x00\x80\xb0\x44\x00\x00\x5c\x43\x00\x00\xbe\x44\x00\x40\xce\x44\x00\x00\x70\x43'
        printf '\x0b'
    } >"$1"
}

make_templates() {
    local t=$work/templates
    mkdir -p "$t/fresh" "$t/seen" "$t/open"
    printf 'seenTutorial=1\n' >"$t/seen/preferences.txt"
    # A few short bot games fill the leaderboards and earn the first awards; the save then gets
    # bests that open every mode, and they reach the leaderboards at the next sign-in.
    local game
    for game in "standard 2" "standard 12" "standard 9" "survival 6" "time-trial 12" \
        "brick-pick 6"; do
        set -- $game
        "$bin" --headless --null-renderer --mode "$1" --bot --seed "$2" --seconds 100 \
            --data-dir "$t/open" >/dev/null 2>&1
    done
    write_save "$t/open/info.dat"
    printf 'seenTutorial=1\n' >"$t/open/preferences.txt"
}

# A fresh copy of a data folder for one picture; prefs adds preference lines.
data_copy() {
    local template=$1 dir=$2 prefs=$3
    rm -rf "$dir"
    mkdir -p "$dir/pictures"
    cp -R "$work/templates/$template/." "$dir/"
    if [ -n "$prefs" ]; then printf '%s\n' "$prefs" >>"$dir/preferences.txt"; fi
}

# headless_shot SIZE LINE: one picture by the game's own screenshot.
headless_shot() {
    local size=$1 line=$2 name template seconds options script
    IFS='|' read -r name template seconds options script <<<"$line"
    local dir=$work/run-$size-$name prefs=""
    [ "$fast" = 1 ] && prefs="quality=1"
    data_copy "$template" "$dir" "$prefs"
    tr ';' '\n' <<<"$script" >"$dir/script.txt"
    # The games run in their folders with a relative pictures folder, so that the share toast
    # names the same path on every run.
    # shellcheck disable=SC2086  # the options are words
    if ! (cd "$dir" && exec "$bin" --headless --seed 1 --width "${size%x*}" --height "${size#*x}" \
        --seconds "$seconds" --script "$dir/script.txt" --data-dir "$dir" \
        --pictures-dir pictures --screenshot "$out/$size/$name.png" $options \
        >"$dir/log" 2>&1); then
        echo "screenshots: $size $name failed; its log:" >&2
        tail -5 "$dir/log" >&2
        return 1
    fi
    # The game writes its PNG quickly rather than small; the same pixels packed harder take
    # about a third less room.
    if command -v convert >/dev/null; then
        convert "$out/$size/$name.png" -define png:compression-level=9 \
            -define png:compression-filter=5 -define png:compression-strategy=1 "$dir/small.png" &&
            mv "$dir/small.png" "$out/$size/$name.png"
    fi
}

# The first display number above $1 that no X server holds.
free_display() {
    local n
    for n in $(seq $(($1 + 1)) 199); do
        if ! [ -e "/tmp/.X$n-lock" ] && ! [ -e "/tmp/.X11-unix/X$n" ]; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

# Starts Xvfb of SIZE on display N and openbox on it; their ids go to pids-N.
start_screen() {
    local size=$1 n=$2
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb-$n.log" 2>&1 &
    echo $! >>"$work/pids-$n"
    local i
    for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    DISPLAY=":$n" openbox >"$work/openbox-$n.log" 2>&1 &
    echo $! >>"$work/pids-$n"
    # The window manager is up once it has claimed the screen.
    for i in $(seq 1 100); do
        DISPLAY=":$n" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    if command -v xsetroot >/dev/null; then DISPLAY=":$n" xsetroot -solid '#30343c' || true; fi
}

# Stops what start_screen started on display N.
stop_screen() {
    local pid
    for pid in $(cat "$work/pids-$1" 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -f "$work/pids-$1"
}

# windowed_shot SIZE DISPLAY PREFS LINE: the game in a window; the whole X screen is taken at
# the picture's moment of game time. A window's game time keeps up with the wall clock (a slow
# frame is caught up by extra steps), so the moment is found from the script's last line: the
# game's input recording writes each line the moment it is played, and the rest of the way is
# waited out on the clock. A screen without input starts the clock at the recording's start,
# the game's first step.
windowed_shot() {
    local size=$1 display=$2 prefs=$3 line=$4 name template seconds options script
    IFS='|' read -r name template seconds options script <<<"$line"
    local dir=$work/run-$size-$name
    data_copy "$template" "$dir" "$prefs"
    tr ';' '\n' <<<"$script" | sed '/^$/d' >"$dir/script.txt"
    local events last limit
    events=$(wc -l <"$dir/script.txt")
    last=$(awk 'END { print ($1 == "" ? 0 : $1) }' "$dir/script.txt")
    limit=$(awk -v s="$seconds" 'BEGIN { print s + 20 }')
    # shellcheck disable=SC2086
    (cd "$dir" && export DISPLAY=":$display" && exec "$bin" --seed 1 --seconds "$limit" \
        --script "$dir/script.txt" --data-dir "$dir" --pictures-dir pictures \
        --record "$dir/record.txt" $options >"$dir/log" 2>&1) &
    local game=$!
    # The cap is generous for a busy machine.
    local cap i=0 taken=0 played
    cap=$(awk -v s="$last" 'BEGIN { print int((s + 60) * 10) }')
    while [ "$i" -lt "$cap" ]; do
        if compgen -G "$dir/record.txt.tmp.*" >/dev/null; then
            played=$(cat "$dir"/record.txt.tmp.* 2>/dev/null | grep -c '^[0-9]' || true)
            if [ "$played" -ge "$events" ]; then
                sleep "$(awk -v s="$seconds" -v l="$last" 'BEGIN { print s - l }')"
                DISPLAY=":$display" import -window root "$out/$size/$name.png" && taken=1
                break
            fi
        fi
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
        i=$((i + 1))
    done
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    if [ "$taken" != 1 ]; then
        echo "screenshots: $size $name: the game did not reach its picture; its log:" >&2
        tail -5 "$dir/log" >&2
        return 1
    fi
}

# headless_set SIZE: up to $jobs pictures at a time.
headless_set() {
    local size=$1 line failed=0
    local pids=()
    while IFS= read -r line; do
        headless_shot "$size" "$line" &
        pids+=($!)
        if [ "${#pids[@]}" -ge "$jobs" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    # The longest games first, so that they are not left to run alone at the end.
    done < <(screens | sort -t'|' -k3,3 -g -r)
    for pid in "${pids[@]+"${pids[@]}"}"; do wait "$pid" || failed=1; done
    return "$failed"
}

# windowed_set SIZE PREFS DISPLAY PART: on a screen of its own, one picture after the other,
# PART "short" the screens of short games, "long" the long one (played in real time).
windowed_set() {
    local size=$1 prefs=$2 display=$3 part=$4 line failed=0
    start_screen "$size" "$display"
    while IFS= read -r line; do
        case $line in
            gameover-standard-unlock*) [ "$part" = long ] || continue ;;
            *) [ "$part" = short ] || continue ;;
        esac
        windowed_shot "$size" "$display" "$prefs" "$line" || failed=1
    done < <(screens)
    stop_screen "$display"
    return "$failed"
}

for size in $sizes; do
    case $size in
        [1-9]*x[1-9]*) ;;
        *)
            echo "screenshots: a size is WxH (1366x768 and 1920x1080 windowed, others headless)," \
                "not $size" >&2
            exit 2
            ;;
    esac
done
make_templates
failed=0
pids=()
for size in $sizes; do
    mkdir -p "$out/$size"
    case $size in
        1366x768 | 1920x1080)
            missing=""
            for tool in Xvfb openbox import xprop; do
                command -v "$tool" >/dev/null || missing="$missing $tool"
            done
            if [ -n "$missing" ]; then
                echo "screenshots: skipping $size: not installed:$missing"
                rmdir "$out/$size" 2>/dev/null || true
                continue
            fi
            prefs=""
            [ "$size" = 1920x1080 ] && prefs="windowFullscreen=1"
            parts=short
            # The long game plays in real time, so it runs beside the others on a screen of
            # its own.
            [ "$long" = 1 ] && [ "$quick" = 0 ] && parts="short long"
            for part in $parts; do
                # Display numbers are picked here, one after the other, so that two sets
                # never take the same one.
                display=$(free_display "${display:-59}") || {
                    echo "screenshots: no free X display number" >&2
                    exit 1
                }
                windowed_set "$size" "$prefs" "$display" "$part" &
                pids+=($!)
            done
            ;;
        *)
            headless_set "$size" &
            pids+=($!)
            ;;
    esac
done
for pid in "${pids[@]+"${pids[@]}"}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] && echo "screenshots: $(find "$out" -name '*.png' | wc -l) pictures in $out"
exit "$failed"
