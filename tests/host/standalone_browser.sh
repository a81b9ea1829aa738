#!/usr/bin/env bash
# A user loads samples in the standalone app under Xvfb, through real X
# events: SAMPLES opens the browser, PLACES > Home shows the generated files,
# a double-click stages one in the BIN, LOAD BIN fills the matrix. A
# screenshot after each step must differ from the one before it, in the
# region the step changes.
set -u
app="$1"
shots="${2:-/tmp}/browser"
mkdir -p "$shots"

fail() { echo "FAIL: $*"; [ -f "$shots/standalone.log" ] && tail -20 "$shots/standalone.log"; exit 1; }

# Xvfb picks a free display itself and reports it once it accepts
# connections, so tests running side by side never share one.
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 120 number <"$fifo"
rm -f "$fifo"
[ -n "$number" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
display=":$number"
# Four folders deep (/tmp/X/home), so home is listed by the last column.
base=$(mktemp -d)
home="$base/home"
mkdir -p "$home"
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    rm -rf "$base"
}
trap cleanup EXIT
export DISPLAY="$display"

# Two short tagged hits in the home folder, which PLACES offers as "Home".
sox -n -r 48000 -b 24 -c 1 "$home/Snare_v1.wav" synth 0.2 sine 220 fade 0 0.2 0.15 vol 0.3 || fail "sox cannot write samples"
sox -n -r 48000 -b 24 -c 1 "$home/Snare_v2.wav" synth 0.2 sine 220 fade 0 0.2 0.15 vol 0.8 || fail "sox cannot write samples"

HOME="$home" "$app" >"$shots/standalone.log" 2>&1 &
pid=$!

. "$(dirname "$0")/window_steps.sh"
find_editor

settle 0-closed
[ "$(convert "$shots/0-closed.png" -crop 700x70+0+0 -format %k info:)" -gt 100 ] || fail "the window shows no artwork"
open_browser_at_home 0-closed 1

xdotool mousemove --sync $(( ex + 412 )) $(( ey + 104 + 9 )) click --repeat 2 --delay 80 1   # first row: Snare_v1.wav
rest
expect_change 1-home 3-staged 472 122 220 116 "a double-click stages the file in the BIN"

click 610 88                                    # LOAD BIN
rest
expect_change 0-closed 4-loaded 0 70 210 66 "LOAD BIN fills the matrix"

kill -INT "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the standalone did not quit"
wait "$pid"; rc=$?; pid=""
[ "$rc" -eq 0 ] || fail "the standalone exited with $rc"
echo "the browser loaded a sample through real clicks"
