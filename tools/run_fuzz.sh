#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer + AddressSanitizer + UBSan; the fuzz preset, each a
# CMake target NAME_fuzz linking the game's own libraries) into build/fuzz/ and runs
# each for SECONDS (default 60) on a scratch copy of its seed corpus, so the committed seeds stay
# as they are. Exits non-zero when a build fails or a fuzzer finds anything; the reproducer is
# then left in build/fuzz/artifacts/.
#
# The targets: save_file (the save-file reader, seeds in fuzz/corpus), preferences (the
# preferences file's parser, fuzz/corpus_preferences), input_script (the headless input-script
# parser, fuzz/corpus_input_script) and font_file (the font-file check and the TrueType reader
# behind it, fuzz/corpus_font_file plus the shipped fonts). Without TARGET names all four run.
#
# Usage: tools/run_fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS [save_file|preferences|input_script|font_file ...]]" >&2
    exit 2
fi
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then targets=(save_file preferences input_script font_file); fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/fuzz"

# libFuzzer ships in clang's runtime package, not with the compiler itself.
if ! command -v clang++ >/dev/null 2>&1; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y clang libclang-rt-14-dev
fi

corpus_of() {
    case "$1" in
        save_file) echo "fuzz/corpus" ;;
        *) echo "fuzz/corpus_$1" ;;
    esac
}
# Font files run to about 100 KB; the other inputs are small.
max_len_of() {
    case "$1" in
        font_file) echo 131072 ;;
        *) echo 4096 ;;
    esac
}

mkdir -p "$out/artifacts"
work="$(mktemp -d "${TMPDIR:-/tmp}/quadrelle_fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for target in "${targets[@]}"; do
    case "$target" in
        save_file | preferences | input_script | font_file) ;;
        *)
            echo "unknown fuzz target '$target' (save_file, preferences, input_script, font_file)" >&2
            exit 2
            ;;
    esac
done
(
    cd "$root"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
)

for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    cp "$root/$(corpus_of "$target")"/* "$work/$target"/
    if [ "$target" = font_file ]; then cp "$root"/assets/fonts/*.ttf "$work/$target"/; fi

    # libFuzzer returns non-zero on a crash, sanitizer report, leak, timeout or out-of-memory.
    echo "fuzzing $target for ${seconds}s"
    "$out/${target}_fuzz" \
        -max_total_time="$seconds" \
        -dict="$root/fuzz/$target.dict" \
        -timeout=10 \
        -max_len="$(max_len_of "$target")" \
        -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/${target}-" \
        "$work/$target"
done
