#!/usr/bin/env bash
# Judges the threshold suggestion on close-mic tracks mixed from Debian's
# recorded drum kits (hydrogen-drumkits): the default settings, the
# suggestion and the best setting of a sweep, for the half of the kits the
# stroke odds were tuned on and the half held out. Writes the tables to
# build/kit-tracks/report.md; about half an hour on two cores.
#   bash scripts/evaluate-suggestion.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
out="$build/kit-tracks"
python="$(command -v /usr/bin/python3 || command -v python3)"

"$build/tools/vembrik-kit-tracks" --out "$out/set"
{
    for half in tune held-out; do
        "$build/tools/vembrik-suggest-eval" suggest "$out/set" "$half" > "$out/suggest-$half.csv"
        "$build/tools/vembrik-suggest-eval" sweep "$out/set" "$half" > "$out/sweep-$half.csv"
        echo "## $half"
        echo
        "$python" "$top/tools/suggesteval/summarize.py" "$out/suggest-$half.csv" "$out/sweep-$half.csv"
        echo
    done
} > "$out/report.md"
cat "$out/report.md"
