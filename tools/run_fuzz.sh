#!/usr/bin/env bash
# Builds the save-file fuzzer with clang (libFuzzer + AddressSanitizer + UBSan) into build/fuzz/
# and runs it for SECONDS (default 60) on a scratch copy of fuzz/corpus, so the committed seeds
# stay as they are. Exits non-zero when the build fails or the fuzzer finds anything; the
# reproducer is then left in build/fuzz/artifacts/.
#
# Usage: tools/run_fuzz.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/fuzz"

# libFuzzer ships in clang's runtime package, not with the compiler itself.
if ! command -v clang++ >/dev/null 2>&1; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y clang libclang-rt-14-dev
fi

mkdir -p "$out/artifacts"
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" \
    "$root/fuzz/save_file_fuzz.cpp" "$root/data/SaveFileCodec.cpp" \
    -o "$out/save_file_fuzz"

work="$(mktemp -d "${TMPDIR:-/tmp}/save_file_corpus.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$root"/fuzz/corpus/* "$work"/

# libFuzzer returns non-zero on a crash, sanitizer report, leak, timeout or out-of-memory.
"$out/save_file_fuzz" \
    -max_total_time="$seconds" \
    -dict="$root/fuzz/save_file.dict" \
    -timeout=10 \
    -max_len=4096 \
    -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/" \
    "$work"
