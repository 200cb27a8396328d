#!/usr/bin/env python3
"""Windowed cost of the game next to a bare program that draws the same tower.

Runs each case as a whole process in a window (a virtual X server when there is no display and
Xvfb is installed: tools/install-deps.sh bench; else SDL's offscreen EGL driver), paced at 60
frames a second, and prints the median over --runs runs of: CPU seconds per 15 s (user + system,
all threads), CPU milliseconds per frame, frames per second and frames that missed a refresh,
time to the first frame shown (from the launch), and peak memory (resident set).

Cases: the first scene (the menu) and a bot game of SURVIVAL, each at the default quality, with
--msaa 4 and with --msaa 0; the first launch (the how-to-play card over the game); and the bare
reference (quadrelle_bare) without and with 4x multisampling.

  tools/perf-bench.py [--build build/bench] [--runs 3] [--seconds 15] [--only NAME,...]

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


def start_display():
    """A display for the windows: the current one, a virtual X server, or offscreen EGL."""
    if os.environ.get("DISPLAY"):
        return None, "X display " + os.environ["DISPLAY"]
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
                    os.environ["DISPLAY"] = ":%d" % number
                    return server, "virtual X server :%d" % number
                time.sleep(0.1)
            server.kill()
            server.wait()
    os.environ["SDL_VIDEODRIVER"] = "offscreen"
    return None, "offscreen EGL (no X server: frames are never presented)"


def run_once(command, data_dir):
    """One whole run: CPU seconds, peak MiB, ms to the first frame, frames, seconds, late."""
    if data_dir is not None:
        # A returning player keeps the data folder (and what is cached there) but has seen the
        # how-to-play card; a first launch starts from an empty folder.
        first_launch = data_dir.endswith("fresh")
        if first_launch and os.path.isdir(data_dir):
            shutil.rmtree(data_dir)
        os.makedirs(data_dir, exist_ok=True)
        if not first_launch:
            with open(os.path.join(data_dir, "preferences.txt"), "w") as prefs:
                prefs.write("seenTutorial=1\n")
    log = tempfile.TemporaryFile()
    launched = time.time_ns()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=log)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    log.seek(0)
    text = log.read().decode(errors="replace")
    first = FIRST_FRAME.search(text)
    pacing = PACING.search(text)
    if process.returncode != 0 or not first or not pacing:
        sys.exit("run failed (exit %s): %s\n%s" % (process.returncode, " ".join(command), text))
    return {
        "cpu": usage.ru_utime + usage.ru_stime,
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
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--width", type=int, default=720)
    parser.add_argument("--height", type=int, default=1280)
    parser.add_argument("--only", default="", help="comma-separated case names")
    args = parser.parse_args()

    game = os.path.join(args.build, "quadrelle")
    bare = os.path.join(args.build, "quadrelle_bare")
    for binary in (game, bare):
        if not os.access(binary, os.X_OK):
            sys.exit("%s is missing: cmake --preset bench && cmake --build --preset bench" % binary)
    scratch = tempfile.mkdtemp(prefix="quadrelle-perf-")
    size = ["--width", str(args.width), "--height", str(args.height)]
    secs = ["--seconds", "%g" % args.seconds]
    seen = os.path.join(scratch, "seen")
    fresh = os.path.join(scratch, "fresh")
    play = ["--bot", "--mode", "survival"]
    cases = [
        ("menu", [game] + secs + size, seen),
        ("menu msaa4", [game] + secs + size + ["--msaa", "4"], seen),
        ("menu msaa0", [game] + secs + size + ["--msaa", "0"], seen),
        ("game", [game] + play + secs + size, seen),
        ("game msaa4", [game] + play + secs + size + ["--msaa", "4"], seen),
        ("game msaa0", [game] + play + secs + size + ["--msaa", "0"], seen),
        ("first launch", [game] + play + secs + size, fresh),
        ("bare", [bare] + secs + size, None),
        ("bare msaa4", [bare] + secs + size + ["--msaa", "4"], None),
    ]
    if args.only:
        wanted = set(name.strip() for name in args.only.split(","))
        cases = [case for case in cases if case[0] in wanted or case[0] == "bare"]
    for name, command, data_dir in cases:
        if data_dir is not None:
            command += ["--data-dir", data_dir]

    server, display = start_display()
    try:
        print("%d x %d, %g s a run, median of %d runs, %s" %
              (args.width, args.height, args.seconds, args.runs, display))
        results = {}
        # Runs interleave case by case, so that a change in the machine's load hits them alike.
        for _ in range(args.runs):
            for name, command, data_dir in cases:
                results.setdefault(name, []).append(run_once(command, data_dir))
    finally:
        if server:
            server.send_signal(signal.SIGTERM)
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    def median(name, key):
        return statistics.median(run[key] for run in results[name])

    bare_first = median("bare", "first")
    bare_peak = median("bare", "peak")
    print("%-13s %9s %9s %6s %5s %9s %7s %8s %9s" %
          ("case", "CPU s/15s", "CPU ms/fr", "fps", "late", "first ms", "x bare", "peak MiB",
           "vs bare"))
    for name, _, _ in cases:
        cpu = median(name, "cpu")
        seconds = median(name, "seconds")
        frames = median(name, "frames")
        first = median(name, "first")
        peak = median(name, "peak")
        print("%-13s %9.2f %9.2f %6.1f %5d %9.1f %7.2f %8.1f %+9.1f" %
              (name, cpu * 15.0 / max(seconds, 1e-6), 1000.0 * cpu / max(frames, 1),
               frames / max(seconds, 1e-6), median(name, "late"), first, first / bare_first,
               peak, peak - bare_peak))


if __name__ == "__main__":
    main()
