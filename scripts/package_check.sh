#!/usr/bin/env bash
# The Debian package as a user meets it: built from the build tree with CPack,
# installed with apt-get, its LV2 found by URI and its VST3 validated from the
# system folders, vembrik-render's demo run from /usr/bin, then removed without
# a trace.   package_check.sh [BUILD_DIR]   (default build/)
# It installs into the system, so it runs as root only, and leaves a machine
# alone where Vembrik is installed already; it exits 77 (skipped) then.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
uri="$(sed -n 's/^set(VEMBRIK_LV2URI "\(.*\)")$/\1/p' "$top/CMakeLists.txt")"
version="$(sed -n 's/^project(Vembrik VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")"
pluginval="$top/../shared/tools/pluginval"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }
installed_paths=(/usr/lib/vst3/Vembrik.vst3 /usr/lib/lv2/Vembrik.lv2 /usr/bin/vembrik /usr/bin/vembrik-render
                 /usr/share/applications/vembrik.desktop /usr/share/icons/hicolor/256x256/apps/vembrik.png)

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "the package check installs into the system and needs root"
command -v apt-get >/dev/null || skip "no apt-get here"
! dpkg-query -W -f='${Status}' vembrik 2>/dev/null | grep -q installed || skip "a vembrik package is installed already"
for p in "${installed_paths[@]}"; do [ ! -e "$p" ] || skip "$p exists already"; done

rm -f "$build"/vembrik_*.deb
(cd "$build" && cpack -G DEB)
deb="$build/vembrik_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $deb"

# A check that fails half-way must not leave the package behind.
trap 'apt-get remove -y vembrik >/dev/null 2>&1; rm -rf "$scratch"' EXIT
apt-get install -y "$deb"
for p in "${installed_paths[@]}"; do [ -e "$p" ] || fail "$p is not installed"; done
dpkg -L vembrik > "$scratch/files"
[ "$(dpkg-query -W -f='${Version}' vembrik)" = "$version" ] || fail "the package's version is not $version"
[ "$(/usr/bin/vembrik-render --version)" = "vembrik-render $version" ] || fail "vembrik-render does not report $version"

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"

if [ -x "$pluginval" ]; then
    HOME="$scratch" xvfb-run -a "$pluginval" --strictness-level 10 --validate /usr/lib/vst3/Vembrik.vst3 > "$scratch/pluginval.log" 2>&1 \
        || { cat "$scratch/pluginval.log"; fail "pluginval failed on /usr/lib/vst3/Vembrik.vst3"; }
    echo "package check: pluginval passed /usr/lib/vst3/Vembrik.vst3"
else
    echo "package check: SKIPPED pluginval, $pluginval is absent (a plain clone has no ../shared)"
fi

(cd "$scratch" && /usr/bin/vembrik-render --demo demo) | tee "$scratch/demo.log"
grep -q "^demo: [1-9][0-9]* of [0-9]* snare strokes played" "$scratch/demo.log" || fail "the demo played no stroke"
[ -s "$scratch/demo/output.wav" ] || fail "the demo wrote no output"

apt-get remove -y vembrik
trap 'rm -rf "$scratch"' EXIT
while read -r p; do
    [ -d "$p" ] || [ ! -e "$p" ] || fail "$p is left after removal"
done < "$scratch/files"
for p in "${installed_paths[@]}"; do [ ! -e "$p" ] || fail "$p is left after removal"; done
! lv2ls | grep -qxF "$uri" || fail "lv2ls still lists $uri after removal"
! dpkg-query -W -f='${Status}' vembrik 2>/dev/null | grep -q installed || fail "vembrik is still installed"
echo "package check: $(basename "$deb") installs, works and removes cleanly"
