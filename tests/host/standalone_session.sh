#!/usr/bin/env bash
# One session of the standalone on a private JACK server (dummy backend,
# 48 kHz, 512-sample periods), run under with_xvfb.sh:
#   standalone_session.sh APP HOME jack|alsa INPUT.wav CAPTURE.wav [STEPS SHOTS ARG...]
# HOME holds the standalone's settings (its audio device, input unmuted, its
# state). sndfile-jackplay plays INPUT.wav into the standalone's input:
#   jack  the standalone is a JACK client itself;
#   alsa  it opens an ALSA device bridged to JACK whose two capture channels
#         are the server's capture ports (written to HOME/.asoundrc here).
# jack_capture records three channels to CAPTURE.wav in the same graph
# cycles: the played input, then the standalone's two outputs. The script
# fails when a step does not happen in time or the standalone does not live
# through the session and quit cleanly. STEPS, when given, is a script of what
# a user does in the window before the input plays; it runs with SHOTS (a
# folder for its screenshots) and the ARGs, and must succeed.
set -u
app="$1"; home="$2"; mode="$3"; input="$4"; capture="$5"
shift 5
work="$(mktemp -d)"

# One session at a time on this machine: JACK names a client's socket after
# the client alone, not its server, so sessions side by side would take each
# other's sockets. The server's name is fixed, so that a server that died
# leaves no entry in JACK's registry of servers (eight at most) for long:
# the next one under its name takes the entry over.
exec 9>"${TMPDIR:-/tmp}/vembrik-jack-session.lock"
flock -w 900 9 || { echo "FAILED: another session held the lock for 15 minutes"; exit 1; }
export HOME="$home" JACK_DEFAULT_SERVER=vembrik-tests JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

pids=()
# SIGTERM, and SIGKILL for a process still there after thirty seconds.
stop() {
    kill "$1" 2>/dev/null || return 0
    for ((i = 0; i < 300; ++i)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    for ((j = ${#pids[@]} - 1; j >= 0; --j)); do stop "${pids[j]}"; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; for log in "$work"/*.log; do echo "== $log"; tail -n 40 "$log"; done; exit 1; }

# Polls a condition every 0.1 s for up to `seconds`; fails at once when the
# standalone, once started, is gone.
wait_for() {
    local seconds="$1"; shift
    for ((i = 0; i < seconds * 10; ++i)); do
        "$@" && return 0
        if [ -n "${app_pid:-}" ] && ! app_alive; then fail "the standalone died"; fi
        sleep 0.1
    done
    return 1
}
# JACK's client library now and then hangs as a short-lived client closes:
# every JACK tool runs under a time limit, and a poll simply asks again.
ports()         { timeout 10 jack_lsp 2>/dev/null; }
has_port()      { ports | grep -qx "$1"; }
has_port_like() { ports | grep -Eq "$1"; }
app_alive()     { kill -0 "$app_pid" 2>/dev/null; }
window_shown()  { xwininfo -root -tree 2>/dev/null | grep -q '"Vembrik"'; }
connect() {
    for _ in 1 2 3; do
        timeout 10 jack_connect "$1" "$2" >/dev/null 2>&1
        timeout 10 jack_lsp -c "$1" 2>/dev/null | grep -qxF "   $2" && return 0
    done
    fail "could not connect $1 to $2"
}

# The JACK session runs the server in synchronous mode: every client
# finishes each period before the next one starts, however late a busy
# machine runs them, so no period is lost and the recording is exact. ALSA's
# JACK plug-in can stall a synchronous server while it starts (its first
# period waits for the application that is still starting the device), so
# the ALSA session, which needs no exact recording, keeps the usual mode.
synchronous=(-S -t 10000)
[ "$mode" = alsa ] && synchronous=()
jackd "${synchronous[@]}" --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 9>&- &
pids+=($!)
timeout 70 jack_wait -w -t 60 >/dev/null || fail "the JACK server did not start"

if [ "$mode" = alsa ]; then
    cat >"$home/.asoundrc" <<'EOF'
pcm.vembrik_bridge {
    type jack
    playback_ports { 0 system:playback_1 1 system:playback_2 }
    capture_ports { 0 system:capture_1 1 system:capture_2 }
    hint { show on description "Vembrik JACK bridge" }
}
EOF
fi

"$app" >"$work/standalone.log" 2>&1 9>&- &
app_pid=$!
pids+=($app_pid)
# The window appears once the device runs with the restored state.
wait_for 120 window_shown || fail "the standalone window did not appear"
if [ $# -gt 0 ]; then
    HOME="$home" bash "$@" || fail "a step in the window failed"
fi
if [ "$mode" = jack ]; then
    wait_for 60 has_port Vembrik:out_2 || fail "the standalone has no JACK ports"
    destination=Vembrik:in_1
    outputs=(Vembrik:out_1 Vembrik:out_2)
else
    # ALSA's JACK plug-in opens one client for capture and one for playback,
    # named after the program with C or P, its process and a count.
    capture_port='C\.[0-9]+\.[0-9]+:in_000$'
    playback_ports='P\.[0-9]+\.[0-9]+:out_00[01]$'
    wait_for 60 has_port_like "$capture_port" || fail "the ALSA device did not open its capture side"
    wait_for 60 has_port_like "$playback_ports" || fail "the ALSA device did not open its playback side"
    destination="$(ports | grep -E "$capture_port")"
    mapfile -t outputs < <(ports | grep -E "$playback_ports")
fi

jack_capture -mc -c 3 -ns -dc "$capture" >"$work/capture.log" 2>&1 9>&- &
capture_pid=$!
pids+=($capture_pid)
wait_for 60 has_port jack_capture:input3 || fail "jack_capture did not start"

# sndfile-jackplay waits for a line on its input before it plays.
mkfifo "$work/go"
sndfile-jackplay -w "$input" <>"$work/go" >"$work/play.log" 2>&1 9>&- &
play_pid=$!
pids+=($play_pid)
wait_for 60 has_port jackplay:out_1 || fail "sndfile-jackplay did not start"

connect jackplay:out_1 "$destination"
connect jackplay:out_1 jack_capture:input1
connect "${outputs[0]}" jack_capture:input2
connect "${outputs[1]}" jack_capture:input3
echo >"$work/go"

wait_for 300 eval '! kill -0 $play_pid 2>/dev/null' || fail "the input did not finish playing"
app_alive || fail "the standalone died while its input played"

# Quit as from a terminal; the standalone must close cleanly. The recorder
# stops after it, so the graph does not change under the standalone first.
kill -INT "$app_pid"
wait_for 30 eval '! app_alive' || fail "the standalone did not quit"
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || fail "the standalone exited with $status"

kill -INT "$capture_pid"
wait "$capture_pid" || fail "jack_capture did not finish its file"
echo "session complete"
