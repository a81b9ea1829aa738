#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, tests, tools) in build/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" -j2
