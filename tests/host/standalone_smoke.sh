#!/usr/bin/env bash
# The standalone app starts with no audio device, shows its window, and
# quits cleanly when told to (SIGINT, as from a terminal); then the same
# with a settings file nested deeper than the XML reader's stack allows
# (set aside, not read), and with a muting value the shell never writes
# (the input stays muted, so it is saved as "1"). Run it under with_xvfb.sh.
set -u
app="$1"
shots="${2:-/tmp}"
mkdir -p "$shots"

# Starts the app in a home of its own, waits for its window, quits it.
start_and_quit() {
    local home="$1" name="$2"
    HOME="$home" "$app" >"$shots/$name.log" 2>&1 &
    local pid=$!

    local shown=0
    for _ in $(seq 150); do
        if xwininfo -root -tree 2>/dev/null | grep -q '"Vembrik"'; then shown=1; break; fi
        if ! kill -0 $pid 2>/dev/null; then break; fi
        sleep 0.1
    done
    if [ $shown -ne 1 ]; then
        echo "$name: the standalone window did not appear"; cat "$shots/$name.log"
        kill -9 $pid 2>/dev/null; return 1
    fi

    sleep 1
    import -window root "$shots/$name.png" 2>/dev/null || true

    kill -INT $pid
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "$name: the standalone did not quit within 10 s"; kill -9 $pid; return 1
    fi
    wait $pid
    local rc=$?
    if [ $rc -ne 0 ]; then echo "$name: the standalone exited with $rc"; cat "$shots/$name.log"; return 1; fi
    # Let the window go before the next start looks for one.
    for _ in $(seq 50); do xwininfo -root -tree 2>/dev/null | grep -q '"Vembrik"' || break; sleep 0.1; done
}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

start_and_quit "$home" standalone || exit 1
echo "standalone window shown and closed cleanly"

settings="$home/.config/Vembrik.settings"
mkdir -p "$home/.config"
python3 -c 'import sys; n = 60000; sys.stdout.write("<PROPERTIES>" + "<a>" * n + "</a>" * n + "</PROPERTIES>")' > "$settings"
start_and_quit "$home" standalone-deep-settings || exit 1
if [ ! -f "$home/.config/Vembrik.settings.refused" ]; then echo "the deep settings file was not set aside"; exit 1; fi
echo "a settings file nested 60000 deep is set aside and the standalone starts"

cat > "$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="banana"/>
</PROPERTIES>
EOF
start_and_quit "$home" standalone-odd-muting || exit 1
if ! grep -q 'name="shouldMuteInput" val="1"' "$settings"; then
    echo "an odd shouldMuteInput unmuted the input:"; cat "$settings"; exit 1
fi
echo "a shouldMuteInput of \"banana\" keeps the input muted"
