#!/usr/bin/env bash
# Runs a command on a private virtual X display and returns its exit status.
# Xvfb reports the display once it accepts connections (-displayfd); a number
# another server holds makes it quit, and another number is tried. Numbers
# start at 100: a JUCE program started without DISPLAY connects to :0, and
# must never land on a display of ours that goes away under it.
set -u
fifo="$(mktemp -u)"
mkfifo "$fifo"
xvfb=""
trap '[ -n "$xvfb" ] && { kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; }; rm -f "$fifo"' EXIT

display=""
for _ in $(seq 20); do
    Xvfb ":$(( 100 + RANDOM % 900 ))" -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 120 display <"$fifo"
    [ -n "$display" ] && break
    wait $xvfb 2>/dev/null
    xvfb=""
done
if [ -z "$display" ]; then
    echo "Xvfb did not start"
    exit 1
fi
DISPLAY=":$display" "$@"
