#!/usr/bin/env python3
"""Windowed cost of the game next to a bare program that draws the same tower.

Runs each case as a whole process in a window (a virtual X server when there is no display and
Xvfb is installed: tools/install-deps.sh bench; with openbox on it when openbox is installed, so
that a window can lose its focus and be minimised; else SDL's offscreen EGL driver), paced at 60
frames a second, and prints the median over --runs runs of: CPU seconds per 15 s (user + system,
all threads) and CPU milliseconds per frame shown, both over the steady part of the run (from
--settle seconds after the launch, when the case's state is in force, for --seconds; the game
over case settles for at least 10 s, as its card comes up after the end of play), and that
CPU as a ratio to the bare program's in the same run; frames per second shown and frames that
missed a refresh, time to the first frame shown (from the launch), and peak memory (resident
set).

Cases: play (a bot game of SURVIVAL), the menu, the first launch (the how-to-play card over a
game), paused (P pressed), game over (the results card), a dialog (the menu's SCORES screen),
unfocused (the window loses the focus, which pauses the game) and minimised; with --all also the
menu and play with --msaa 4 and --msaa 0. The window events need a window manager and xdotool:
without them those cases are left out. quadrelle_bare is the reference every run.

  tools/perf-bench.py [--build build/bench] [--runs 3] [--seconds 15] [--settle 4] [--all]
                      [--only NAME,...]

Build first: cmake --preset bench && cmake --build --preset bench -j2
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_FRAME = re.compile(r"first frame shown .*\((\d+) us since the epoch\)")
PACING = re.compile(r"(\d+) frames in ([\d.]+) s, longest gap ([\d.]+) ms, (\d+) gaps over")
# Seconds after the launch at which a case's window event is sent: the first frame is long shown.
EVENT_AT = 2.0


def start_display():
    """A display for the windows (the current one, a virtual X server with a window manager when
    there is one, or offscreen EGL), the processes started for it, and what it is."""
    if os.environ.get("DISPLAY"):
        return [], "X display " + os.environ["DISPLAY"], True
    if shutil.which("Xvfb"):
        for number in range(90, 120):
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists(
                    "/tmp/.X%d-lock" % number):
                continue
            server = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "1280x1400x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % number):
                    break
                time.sleep(0.1)
            else:
                server.kill()
                server.wait()
                continue
            os.environ["DISPLAY"] = ":%d" % number
            started = [server]
            what = "virtual X server :%d" % number
            if shutil.which("openbox"):
                started.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL))
                time.sleep(0.5)
                what += " with openbox"
            return started, what, len(started) > 1
    os.environ["SDL_VIDEODRIVER"] = "offscreen"
    return [], "offscreen EGL (no X server: frames are never presented)", False


def process_cpu(pid):
    """CPU seconds (user + system, all threads) the process has used so far, or None."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def window_event(pid, action):
    """Loses the focus of the process's window or minimises it (xdotool, a window manager)."""
    for _ in range(50):
        found = subprocess.run(["xdotool", "search", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            break
        time.sleep(0.1)
    else:
        return False
    window = found[-1]
    if action == "minimise":
        command = ["xdotool", "windowminimize", window]
    else:
        root = subprocess.run(["xdotool", "search", "--maxdepth", "0", ""],
                              capture_output=True, text=True).stdout.split()
        if not root:
            return False
        command = ["xdotool", "windowfocus", root[0]]
    return subprocess.run(command, capture_output=True).returncode == 0


def prepare_data(data_dir):
    # A returning player keeps the data folder (and what is cached there) but has seen the
    # how-to-play card; a first launch starts from an empty folder.
    first_launch = data_dir.endswith("fresh")
    if first_launch and os.path.isdir(data_dir):
        shutil.rmtree(data_dir)
    os.makedirs(data_dir, exist_ok=True)
    if not first_launch:
        with open(os.path.join(data_dir, "preferences.txt"), "w") as prefs:
            prefs.write("seenTutorial=1\n")


def run_once(case, seconds):
    """One whole run: steady CPU seconds, peak MiB, ms to the first frame, frames, seconds,
    late frames."""
    if case["data"] is not None:
        prepare_data(case["data"])
    log = tempfile.TemporaryFile()
    launched = time.time_ns()
    start = time.monotonic()
    process = subprocess.Popen(case["command"], stdout=subprocess.DEVNULL, stderr=log)
    if case.get("event"):
        time.sleep(max(0.0, start + EVENT_AT - time.monotonic()))
        if not window_event(process.pid, case["event"]):
            process.kill()
            sys.exit("%s: the window event did not go through (xdotool)" % case["name"])
    settle = case["settle"]
    time.sleep(max(0.0, start + settle - time.monotonic()))
    cpu_from = process_cpu(process.pid)
    time.sleep(max(0.0, start + settle + seconds - time.monotonic()))
    cpu_to = process_cpu(process.pid)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    log.seek(0)
    text = log.read().decode(errors="replace")
    first = FIRST_FRAME.search(text)
    pacing = PACING.search(text)
    if (process.returncode != 0 or not first or not pacing or cpu_from is None or
            cpu_to is None):
        sys.exit("run failed (exit %s): %s\n%s" % (process.returncode, " ".join(case["command"]),
                                                   text))
    return {
        "cpu": cpu_to - cpu_from,
        "peak": usage.ru_maxrss / 1024.0,
        "first": int(first.group(1)) / 1000.0 - launched / 1e6,
        "frames": int(pacing.group(1)),
        "seconds": float(pacing.group(2)),
        "late": int(pacing.group(4)),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=15.0,
                        help="seconds of each run that are measured")
    parser.add_argument("--settle", type=float, default=4.0,
                        help="seconds from the launch before the measuring starts")
    parser.add_argument("--width", type=int, default=720)
    parser.add_argument("--height", type=int, default=1280)
    parser.add_argument("--all", action="store_true", help="also the multisampling variants")
    parser.add_argument("--only", default="", help="comma-separated case names")
    args = parser.parse_args()

    game = os.path.join(args.build, "quadrelle")
    bare = os.path.join(args.build, "quadrelle_bare")
    for binary in (game, bare):
        if not os.access(binary, os.X_OK):
            sys.exit("%s is missing: cmake --preset bench && cmake --build --preset bench" % binary)
    scratch = tempfile.mkdtemp(prefix="quadrelle-perf-")
    size = ["--width", str(args.width), "--height", str(args.height)]
    # The results card comes up some seconds after the end of play (the tower's last show):
    # that case settles longer.
    results_settle = max(args.settle, 10.0)

    def secs_after(settle):
        # The run goes on a little past the measured part, so that its end is not measured.
        return ["--seconds", "%g" % (settle + args.seconds + 1.0)]

    secs = secs_after(args.settle)
    seen = os.path.join(scratch, "seen")
    fresh = os.path.join(scratch, "fresh")
    play = ["--bot", "--mode", "survival"]

    def script(name, lines):
        path = os.path.join(scratch, name + ".txt")
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")
        return ["--script", path]

    # A few drops end this STANDARD game (its seed) at once; the results card then stays up (it
    # takes no press in its first moments).
    game_over = script("game-over", ["%g key Space" % (0.75 + 0.25 * i) for i in range(5)])
    pause = script("pause", ["1 key P"])
    # The menu's SCORES button (182, 828 of the 540 x 960 reference window).
    scores = script("scores", ["1 tap %g %g" % (182.0 * args.width / 540.0,
                                                828.0 * args.height / 960.0)])
    cases = [
        ("play", [game] + play + secs + size, seen, None),
        ("menu", [game] + secs + size, seen, None),
        # No bot: its first drop would close the card.
        ("first launch", [game] + ["--mode", "survival"] + secs + size, fresh, None),
        ("paused", [game] + play + pause + secs + size, seen, None),
        ("game over", [game] + ["--mode", "standard", "--seed", "1"] + game_over +
         secs_after(results_settle) + size, seen, None),
        ("dialog", [game] + scores + secs + size, seen, None),
        ("unfocused", [game] + play + secs + size, seen, "unfocus"),
        ("minimised", [game] + play + secs + size, seen, "minimise"),
    ]
    if args.all:
        cases += [
            ("menu msaa4", [game] + secs + size + ["--msaa", "4"], seen, None),
            ("menu msaa0", [game] + secs + size + ["--msaa", "0"], seen, None),
            ("play msaa4", [game] + play + secs + size + ["--msaa", "4"], seen, None),
            ("play msaa0", [game] + play + secs + size + ["--msaa", "0"], seen, None),
            ("bare msaa4", [bare] + secs + size + ["--msaa", "4"], None, None),
        ]
    cases.append(("bare", [bare] + secs + size, None, None))
    if args.only:
        wanted = set(name.strip() for name in args.only.split(","))
        cases = [case for case in cases if case[0] in wanted or case[0] == "bare"]
    cases = [{"name": name, "command": command + (["--data-dir", data] if data else []),
              "data": data, "event": event,
              "settle": results_settle if name == "game over" else args.settle}
             for name, command, data, event in cases]

    started, display, window_manager = start_display()
    try:
        if not (window_manager and shutil.which("xdotool")):
            skipped = [case["name"] for case in cases if case["event"]]
            if skipped:
                print("left out (they need a window manager and xdotool): " + ", ".join(skipped))
            cases = [case for case in cases if not case["event"]]
        print("%d x %d, %g s measured a run after %g s, median of %d runs, %s" %
              (args.width, args.height, args.seconds, args.settle, args.runs, display))
        results = {}
        # Runs interleave case by case, so that a change in the machine's load hits them alike.
        for run in range(args.runs):
            for case in cases:
                results.setdefault(case["name"], []).append(
                    run_once(case, args.seconds))
    finally:
        for process in reversed(started):
            process.send_signal(signal.SIGTERM)
            process.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    def median(name, key):
        return statistics.median(run[key] for run in results[name])

    def ratio(name, key, reference):
        # Each run beside the bare program's run of the same round, then the median.
        return statistics.median(a[key] / max(b[key], 1e-9)
                                 for a, b in zip(results[name], results[reference]))

    bare_peak = median("bare", "peak")
    print("%-13s %9s %9s %7s %6s %5s %9s %7s %8s %9s" %
          ("case", "CPU s/15s", "CPU ms/fr", "x bare", "fps", "late", "first ms", "x bare",
           "peak MiB", "vs bare"))
    for case in cases:
        name = case["name"]
        cpu = median(name, "cpu")
        fps = statistics.median(run["frames"] / max(run["seconds"], 1e-6)
                                for run in results[name])
        print("%-13s %9.2f %9.2f %7.2f %6.1f %5d %9.1f %7.2f %8.1f %+9.1f" %
              (name, cpu * 15.0 / args.seconds, 1000.0 * cpu / max(fps * args.seconds, 1),
               ratio(name, "cpu", "bare"), fps, median(name, "late"), median(name, "first"),
               ratio(name, "first", "bare"), median(name, "peak"),
               median(name, "peak") - bare_peak))


if __name__ == "__main__":
    main()
