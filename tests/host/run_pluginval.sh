#!/usr/bin/env bash
# Validates a built plug-in with pluginval at strictness level 10, editor
# tests included, on a private virtual display:
#   run_pluginval.sh SOURCE_DIR vst3 BUNDLE.vst3
#   run_pluginval.sh SOURCE_DIR lv2 BUNDLE.lv2 URI
# pluginval's LV2 host finds plug-ins only by URI in ~/.lv2 and the system
# folders, so the LV2 bundle is linked into the ~/.lv2 of a scratch home.
# Exits 77 (skipped) when pluginval is not beside the source tree.
set -euo pipefail
source_dir="$1"; format="$2"; bundle="$3"
here="$(cd "$(dirname "$0")" && pwd)"
pluginval="$source_dir/../shared/tools/pluginval"
if [ ! -x "$pluginval" ]; then
    echo "SKIPPED: pluginval not found at $pluginval"
    exit 77
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
case "$format" in
    vst3) target="$bundle" ;;
    lv2)  mkdir "$home/.lv2"; ln -s "$bundle" "$home/.lv2/"; target="$4" ;;
    *)    echo "unknown format $format"; exit 2 ;;
esac
HOME="$home" "$here/with_xvfb.sh" "$pluginval" --strictness-level 10 --validate "$target"
