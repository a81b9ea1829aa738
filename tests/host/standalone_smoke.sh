#!/usr/bin/env bash
# The standalone app starts with no audio device, shows its window, and
# quits cleanly when told to (SIGINT, as from a terminal). Run it under
# with_xvfb.sh.
set -u
app="$1"
shots="${2:-/tmp}"
mkdir -p "$shots"

home=$(mktemp -d)
HOME="$home" "$app" >"$shots/standalone.log" 2>&1 &
pid=$!

shown=0
for _ in $(seq 150); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Vembrik"'; then shown=1; break; fi
    if ! kill -0 $pid 2>/dev/null; then break; fi
    sleep 0.1
done
if [ $shown -ne 1 ]; then
    echo "the standalone window did not appear"; cat "$shots/standalone.log"
    kill -9 $pid 2>/dev/null; exit 1
fi

sleep 1
import -window root "$shots/standalone.png" 2>/dev/null || true

kill -INT $pid
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
    echo "the standalone did not quit within 10 s"; kill -9 $pid; exit 1
fi
wait $pid
rc=$?
rm -rf "$home"
if [ $rc -ne 0 ]; then echo "the standalone exited with $rc"; cat "$shots/standalone.log"; exit 1; fi
echo "standalone window shown and closed cleanly"
