#!/usr/bin/env bash
# What a user does in the standalone's window before playing a track through
# it, with real X events: the browser's PLACES > Home shows the generated
# samples (kept in the home folder), ADD ALL stages them and LOAD BIN loads them; a rest on THRESHOLD shows its
# tooltip; the grip switches the window to 150 % and back; the NAME cell
# renames the instance. Each step waits until the screen shows its effect.
#   user_scenario_steps.sh SHOTS NEW_NAME     (DISPLAY set, the window shown)
set -u
shots="$1"; new_name="$2"
mkdir -p "$shots"
fail() { echo "FAILED: $*"; exit 1; }
. "$(dirname "$0")/window_steps.sh"

find_editor 700 400
# To the screen's corner, so the window still fits at 150 %.
xdotool windowmove --sync "$window" 0 0
find_editor 700 400
settle 0-start

open_browser_at_home 0-start 1
click 440 88                                              # ADD ALL
expect_change 1-home 2-staged 472 122 220 116 "ADD ALL stages the folder's samples in the BIN"
click 610 88                                              # LOAD BIN
rest
expect_change 0-start 3-loaded 0 70 210 66 "LOAD BIN fills the matrix"
settle 3-loaded
# Five velocity columns, one variation each: the fifth column's first cell is
# lit, its second is an empty outline.
brightness() { convert "$shots/$1.png" -format "%[fx:int(255*(p{$2,$3}.r+p{$2,$3}.g+p{$2,$3}.b))]" info:; }
[ "$(brightness 3-loaded 88 81)" -gt 60 ] || fail "the fifth column is not loaded"
[ "$(brightness 3-loaded 88 92)" -lt 40 ] || fail "a second row appeared"

xdotool mousemove --sync $(( ex + 78 )) $(( ey + 332 ))   # rest on THRESHOLD
expect_change 3-loaded 4-tooltip 24 180 330 110 "a second's rest on THRESHOLD shows its tooltip"
rest

# The grip opens the scale call-out, a window of its own beside the corner
# (the only unnamed window of the application); its 76 x 78 content (times
# the scale) sits in the middle, with rows of 18 from (8, 8).
callout_geometry() {
    xwininfo -root -tree 2>/dev/null | grep -E '\(has no name\): \("Vembrik"' | head -1 \
        | sed -E 's/.*\) +([0-9]+)x([0-9]+)\+([0-9-]+)\+([0-9-]+).*/\1 \2 \3 \4/'
}
choose_scale() {  # scale-now row width height what
    local k="$1" w h cx cy
    click $(( editor_w - editor_w * 6 / 700 )) $(( editor_h - editor_h * 6 / 400 ))     # the grip
    local g=""
    for _ in $(seq 150); do g=$(callout_geometry); [ -n "$g" ] && break; sleep 0.2; done
    [ -n "$g" ] || fail "the scale call-out did not open"
    read -r w h cx cy <<<"$g"
    local cw=$(( 76 * k / 100 )) ch=$(( 78 * k / 100 )) p=$(( 8 * k / 100 )) rh=$(( 18 * k / 100 ))
    xdotool mousemove --sync $(( cx + (w - cw) / 2 + cw / 2 )) $(( cy + (h - ch) / 2 + p + $2 * rh + rh / 2 )) click 1
    find_editor "$3" "$4"
    echo "ok: $5"
}
choose_scale 100 1 1050 600 "the grip switches the window to 150 %"
settle 5-scaled
choose_scale 150 0 700 400 "and back to 100 %"
settle 6-back

# Without a window manager nobody hands the keyboard back to the window once
# the call-out is gone: as a window manager does when one clicks into it.
xdotool windowfocus --sync "$window"
click 644 117                                             # NAME
xdotool type --delay 40 "$new_name"
xdotool key Return
rest
expect_change 6-back 7-renamed 602 105 85 25 "NAME takes the new name"
settle 7-renamed
convert "$shots/7-renamed.png" -crop 85x25+602+105 +repage -colorspace Gray -negate -resize 400% "$shots/name.png"
# The cell's small capitals read with stray gaps and lower-case letters.
shown=$(tesseract "$shots/name.png" - --psm 7 2>/dev/null | head -1)
squeezed() { tr -d '[:space:]' <<<"$1" | tr '[:lower:]' '[:upper:]'; }
[ "$(squeezed "$shown")" = "$(squeezed "$new_name")" ] || fail "the NAME cell shows \"$shown\", not \"$new_name\""
echo "user steps done"
