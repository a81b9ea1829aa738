#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install, build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
bash "$here/build.sh"
