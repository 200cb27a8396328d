#!/usr/bin/env bash
# Fails, naming each file, when a tracked C++ source differs from what the project's
# .clang-format makes of it. Fix with: clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [[ -z "$format" ]]; then
    echo "check-format: clang-format is not installed (tools/install-deps.sh test installs it)" >&2
    exit 1
fi
bad=0
while IFS= read -r -d '' file; do
    if ! "$format" --style=file "$file" | cmp -s - "$file"; then
        echo "check-format: $file differs from .clang-format (run: $format -i $file)" >&2
        bad=1
    fi
done < <(git ls-files -z '*.cpp' '*.h')
exit "$bad"
