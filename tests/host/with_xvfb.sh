#!/usr/bin/env bash
# Runs a command on a private virtual X display and returns its exit status.
# Xvfb picks a free display number itself (-displayfd) and reports it once it
# accepts connections, so tests running side by side never share a display.
set -u
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$fifo"' EXIT

display=""
read -r -t 120 display <"$fifo"
if [ -z "$display" ]; then
    echo "Xvfb did not start"
    exit 1
fi
DISPLAY=":$display" "$@"
