#!/usr/bin/env bash
# Remakes the README's pictures of the window with vembrik-snapshot, from the
# bundled demo (run after scripts/build.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/tools"
demo="$top/build/demo"
docs="$top/docs"
mkdir -p "$docs"

"$bin/vembrik-render" --demo "$demo" > /dev/null
shot() { "$bin/vembrik-snapshot" "$@" > /dev/null; }

# The window after the demo track, with its samples loaded.
shot --input "$demo/input.wav" --samples "$demo/samples" --name SNARE "$docs/window.png"
# Resting on the LEVELING knob, its velocity overlay shown.
shot --input "$demo/input.wav" --samples "$demo/samples" --name SNARE --tooltip knob.leveling "$docs/tooltip.png"
# Linked with two other instances of the session.
shot --samples "$demo/samples" --name SNARE --other-instance KICK --other-instance TOM --link-with KICK \
     --open link "$docs/link.png"
# The browser at the demo's sample folder with the set staged in the BIN.
bin_args=()
for f in "$demo"/samples/*; do bin_args+=(--bin "$f"); done
shot --samples "$demo/samples" --open browser --browse "$demo/samples" "${bin_args[@]}" "$docs/browser.png"
echo "wrote the pictures in $docs"
