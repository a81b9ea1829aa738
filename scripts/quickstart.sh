#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install the packages, build everything,
# and render the bundled demo into build/demo.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/.." && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh"
"$top/build/tools/vembrik-render" --demo "$top/build/demo"
