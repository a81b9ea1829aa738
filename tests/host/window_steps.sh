# Driving the standalone's window like a user, for scripts that source this
# file: real X events through xdotool, screenshots through ImageMagick, and
# waits for the window to answer instead of fixed sleeps.
#   Needs: DISPLAY, $shots (a folder for screenshots), a fail function.

# Finds the standalone's window once it has its full size; sets $window and
# the editor's top-left corner $ex, $ey (the 700 x 400 editor sits at the
# bottom of the client area, below the framework's title bar and any notice,
# with equal borders left, right and bottom).
find_editor() {  # width height
    local want_w="${1:-700}" want_h="${2:-400}"
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name '^Vembrik$' 2>/dev/null | head -1)
        if [ -n "$window" ]; then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            # The shell adds a thin border around the editor, nothing wider.
            [ "$WIDTH" -ge "$want_w" ] && [ "$WIDTH" -le $(( want_w + 8 )) ] && [ "$HEIGHT" -ge "$want_h" ] && break
        fi
        sleep 0.1
    done
    [ -n "$window" ] || fail "the standalone window did not appear"
    [ "$WIDTH" -ge "$want_w" ] && [ "$WIDTH" -le $(( want_w + 8 )) ] && [ "$HEIGHT" -ge "$want_h" ] \
        || fail "the window is ${WIDTH}x${HEIGHT}, not around ${want_w}x${want_h}"
    local border=$(( (WIDTH - want_w) / 2 ))
    ex=$(( X + border ))
    ey=$(( Y + HEIGHT - border - want_h ))
    editor_w="$want_w"; editor_h="$want_h"
}

shot() {  # name: the editor's pixels
    import -window root png:- 2>/dev/null | convert - -crop "${editor_w}x${editor_h}+$ex+$ey" +repage "$shots/$1.png" \
        || fail "cannot take screenshot $1"
}

# Differing pixels of two screenshots inside a region of the editor (x y w h).
changed() {
    convert "$shots/$1.png" -crop "$5x$6+$3+$4" +repage "$shots/region-a.png"
    convert "$shots/$2.png" -crop "$5x$6+$3+$4" +repage "$shots/region-b.png"
    compare -metric AE -fuzz 3% "$shots/region-a.png" "$shots/region-b.png" null: 2>&1 | sed 's/[^0-9].*//'
}

# Takes screenshots until the region differs from the one before the step:
# the window answers events in its own time on a busy machine.
expect_change() {  # before after x y w h what
    local n=0
    for _ in $(seq 150); do
        shot "$2"
        n=$(changed "$1" "$2" "$3" "$4" "$5" "$6")
        [ "${n:-0}" -gt 60 ] && { echo "ok: $7 ($n pixels changed)"; return; }
        sleep 0.2
    done
    fail "$7: only ${n:-0} pixels changed within 30 s"
}

# Takes screenshots until two in a row look the same: the window has painted
# and its fades have ended. A playing scope draws only its new columns, whose
# edges may round a step or two of 255 apart from the columns before: no
# change to the eye, and none here.
settle() {  # name
    shot "$1"
    for _ in $(seq 150); do
        sleep 0.2
        cp "$shots/$1.png" "$shots/settle-previous.png"
        shot "$1"
        [ "$(compare -metric AE -fuzz 1% "$shots/$1.png" "$shots/settle-previous.png" null: 2>&1 | sed 's/[^0-9].*//')" = "0" ] && return
    done
    fail "the window did not settle for $1"
}

# The pointer rests on the header's empty middle, where no tooltip opens.
rest() { xdotool mousemove --sync $(( ex + editor_w * 330 / 700 )) $(( ey + editor_h * 30 / 400 )); sleep 0.6; }
click() { xdotool mousemove --sync $(( ex + $1 )) $(( ey + $2 )) click 1; sleep 0.3; }

# SAMPLES, then PLACES > Home: the browser lists the home folder's files in
# its last column. BEFORE names a settled shot of the closed browser; the
# steps leave shots named PREFIX-browser, PREFIX-menu and PREFIX-home.
open_browser_at_home() {  # before prefix
    click 619 35                                  # SAMPLES
    rest
    expect_change "$1" "$2-browser" 0 70 700 202 "SAMPLES opens the browser over the panel"
    settle "$2-browser"
    click 205 88                                  # PLACES
    expect_change "$2-browser" "$2-menu" 176 98 150 60 "PLACES opens its menu"
    click 225 $(( 98 + 2 + 11 ))                  # its first item, "Home"
    rest
    expect_change "$2-browser" "$2-home" 356 104 112 134 "PLACES > Home lists the home folder's files in the last column"
    settle "$2-home"
}
