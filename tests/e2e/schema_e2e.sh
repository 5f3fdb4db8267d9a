#!/usr/bin/env bash
# The test program's schema run by zelmo-schema beside the compiled test
# program: the same picture and the same counts in the debug window for the
# same pointer moves into and out of the paint box.
#   schema_e2e.sh ZELMO_SCHEMA ZELMO XCLOSE SCHEMA
source "$(dirname "$0")/x11.sh"
source "$(dirname "$0")/twoways.sh"
tool=$1 zelmo=$2 xclose=$3 schema=$4
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

# Sky blue, the red outline, never teal inside, yellow text.
painted() {
  shoot &&
    [[ $(at $((bx + 5)) $((by + 5))) == 166,202,240 ]] &&
    [[ $(at $((bx + 11)) $((by + 80))) == 255,0,0 ]]
}
check_picture() {
  eventually painted || fail "$1: no sky blue paint box with a red outline"
  [[ $(at $((bx + 130)) $((by + 149))) == 255,0,0 ]] || fail "$1: no red outline at the bottom"
  has_colour 220 120 $((bx + 20)) $((by + 20)) '#FFFF00' || fail "$1: no yellow text"
  has_colour 220 120 $((bx + 20)) $((by + 20)) '#008080' && fail "$1: teal inside the rectangle"
  return 0
}

# Into the paint box and out again, three times: rows 1 and 3 count them.
enter_and_leave() {
  for _ in 1 2 3; do
    xdotool mousemove $((bx + 145)) $((by + 100)); sleep 0.1
    away; sleep 0.1
  done
}

# run LABEL [REFERENCE] COMMAND...
run() {
  local label=$1 reference=$2
  shift 2
  start_program "$label" "Test PaintBoxVCL" "$@"
  [[ $mw == 400 && $mh == 300 ]] || fail "$label: the window is ${mw}x${mh}"
  bx=$((mx + 40)) by=$((my + 30))
  check_picture "$label"
  window_crop "$work/$label-window.png"

  list_crop "$work/$label-list0.png"
  enter_and_leave
  wait_list "$label" "$reference"

  close_program "$label" "$xclose"
}

run schema "" "$tool" run "$schema"
run program "$work/schema-list.png" "$zelmo"

expect_same "the picture" "$work/schema-window.png" "$work/program-window.png"
expect_same "the debug window's list" "$work/schema-list.png" "$work/program-list.png"
echo "ok"
