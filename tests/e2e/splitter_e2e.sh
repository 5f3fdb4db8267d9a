#!/usr/bin/env bash
# The splitter example run two ways, from its schema by zelmo-schema and as
# the program built from it: each shows its two paint boxes with the bar
# between them; the bar is dragged, folds the left box away with its button
# and brings it back, and stops at the window's edge; the debug window counts
# the left box's resizes; both show the same pixels.
#   splitter_e2e.sh ZELMO_SCHEMA XCLOSE SCHEMA PROGRAM
source "$(dirname "$0")/x11.sh"
source "$(dirname "$0")/twoways.sh"
tool=$1 xclose=$2 schema=$3 program=$4
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

sky=166,202,240 cream=255,251,240 silver=192,192,192 navy=0,0,128

# layout LEFT: the sky-blue box LEFT wide, then the 10-pixel silver bar with
# its navy button in the middle (rows 100 to 159), then cream.
layout() {
  local bar=$((mx + $1))
  shoot &&
    { [[ $1 == 0 ]] || [[ $(at $((bar - 5)) $((my + 50))) == "$sky" ]]; } &&
    [[ $(at $((bar + 5)) $((my + 20))) == "$silver" ]] &&
    [[ $(at "$bar" $((my + 130))) == "$navy" ]] &&
    [[ $(at $((bar + 9)) $((my + 101))) == "$navy" ]] &&
    { [[ $1 == 410 ]] || [[ $(at $((bar + 15)) $((my + 50))) == "$cream" ]]; }
}

# drag FROM TO: the bar from column FROM to column TO of the window, off its button.
drag() {
  xdotool mousemove $((mx + $1)) $((my + 30)) mousedown 1
  sleep 0.1
  xdotool mousemove $((mx + $2)) $((my + 30))
  sleep 0.1
  xdotool mouseup 1
  sleep 0.1
}
button() { xdotool mousemove $((mx + $1 + 5)) $((my + 130)) click 1; sleep 0.2; }

# run LABEL [REFERENCE] COMMAND...
run() {
  local label=$1 reference=$2
  shift 2
  start_program "$label" "Zelmo Splitter" "$@"
  [[ $mw == 420 && $mh == 260 ]] || fail "$label: the window is ${mw}x${mh}"
  eventually layout 150 || fail "$label: no 150-pixel box, bar and button at the start"
  window_crop "$work/$label-start.png"
  list_crop "$work/$label-list0.png"

  drag 155 215
  eventually layout 210 || fail "$label: a drag of 60 did not move the bar to 210"
  button 210
  eventually layout 0 || fail "$label: the button did not fold the box away"
  [[ $(at $((mx + 50)) $((my + 50))) == "$cream" ]] || fail "$label: the folded box still shows"
  button 0
  eventually layout 210 || fail "$label: the button did not bring the box back at 210"
  drag 215 1000
  eventually layout 410 || fail "$label: a drag past the edge did not stop the bar at 410"
  away
  window_crop "$work/$label-end.png"
  wait_list "$label" "$reference"

  close_program "$label" "$xclose"
}

run schema "" "$tool" run "$schema"
run program "$work/schema-list.png" "$program"

expect_same "the first picture" "$work/schema-start.png" "$work/program-start.png"
expect_same "the last picture" "$work/schema-end.png" "$work/program-end.png"
expect_same "the debug window's list" "$work/schema-list.png" "$work/program-list.png"
echo "ok"
