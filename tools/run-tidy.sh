#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of a build's
# compile_commands.json that belongs to the project (not the tests: the checks find little in
# them beyond what GoogleTest's macros expand to), and fails, printing the findings, when any
# file has one. Findings in the project's own headers count; system and library headers do not.
#
# A file found clean is remembered under ${XDG_CACHE_HOME:-~/.cache}/quadrelle/tidy by a hash of
# its preprocessed text (so a change to any header it includes counts), the checks and the
# clang-tidy version; a warm run only preprocesses. The text is taken without line markers and
# the hash names no folder of this machine, so a fresh checkout elsewhere finds the same files. Files run in parallel, QUADRELLE_TIDY_JOBS at
# a time (default: every core).
#
# Usage: tools/run-tidy.sh [BUILD_DIR]     (default build/dev; the dev preset exports the file)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/dev}"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
if [[ -z "$tidy" ]]; then
    echo "run-tidy: clang-tidy is not installed (tools/install-deps.sh test installs it)" >&2
    exit 1
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "run-tidy: no $build/compile_commands.json (configure that build first)" >&2
    exit 1
fi
export QUADRELLE_TIDY="$tidy" QUADRELLE_ROOT="$root" QUADRELLE_BUILD="$build"
export QUADRELLE_TIDY_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/quadrelle/tidy"
export QUADRELLE_TIDY_JOBS="${QUADRELLE_TIDY_JOBS:-$(nproc)}"
exec python3 - <<'PY'
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time

tidy = os.environ["QUADRELLE_TIDY"]
root = os.environ["QUADRELLE_ROOT"]
build = os.environ["QUADRELLE_BUILD"]
cache = os.environ["QUADRELLE_TIDY_CACHE"]
jobs = max(1, int(os.environ["QUADRELLE_TIDY_JOBS"]))
# The project's own folders: every top-level folder with C++ files in git, but the tests.
tracked = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], capture_output=True,
                         text=True, check=True).stdout.split()
folders = sorted({path.split("/")[0] for path in tracked if "/" in path} - {"tests"})
header_filter = "^" + root + "/(" + "|".join(folders) + ")/"

with open(os.path.join(root, ".clang-tidy"), "rb") as f:
    config = f.read()
version = subprocess.run([tidy, "--version"], capture_output=True, check=True).stdout

entries = []
with open(os.path.join(build, "compile_commands.json")) as f:
    for entry in json.load(f):
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        relative = os.path.relpath(path, root)
        if relative.startswith("..") or relative.split(os.sep)[0] not in folders:
            continue
        entries.append((relative, entry))


def preprocessed(entry):
    """The translation unit as the compiler sees it, or None when it cannot be made."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c":
            out.append(arg)
    # -P: no line markers, which would put this checkout's absolute paths into the text.
    result = subprocess.run(out + ["-E", "-P"], cwd=entry["directory"], capture_output=True,
                            stdin=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 else None


def check(item):
    relative, entry = item
    text = preprocessed(entry)
    key = None
    if text is not None:
        digest = hashlib.sha256()
        for part in (version, config, "|".join(folders).encode(), relative.encode(), text):
            digest.update(hashlib.sha256(part).digest())
        key = os.path.join(cache, digest.hexdigest())
        if os.path.exists(key):
            return relative, True, ""
    result = subprocess.run(
        [tidy, "-p", build, "--quiet", "--header-filter=" + header_filter,
         # The build's flags are GCC's; clang does not know all of them.
         "--extra-arg=-Wno-unknown-warning-option", os.path.join(root, relative)],
        capture_output=True, text=True, stdin=subprocess.DEVNULL)
    clean = result.returncode == 0
    if clean and key is not None:
        os.makedirs(cache, exist_ok=True)
        with open(key, "w"):
            pass
    return relative, clean, result.stdout + ("" if clean else result.stderr)


start = time.monotonic()
failed = []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for relative, clean, output in pool.map(check, entries):
        if not clean:
            failed.append(relative)
            sys.stdout.write(output)
seconds = time.monotonic() - start
if failed:
    print(f"run-tidy: findings in {len(failed)} of {len(entries)} files "
          f"({seconds:.0f} s): {' '.join(failed)}", file=sys.stderr)
    sys.exit(1)
print(f"run-tidy: {len(entries)} files clean ({seconds:.0f} s)")
PY
