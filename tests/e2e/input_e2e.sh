#!/usr/bin/env bash
# The input example run two ways, from its schema by zelmo-schema and as the
# program built from it: each shows its two paint boxes and counts the same
# keys and wheel turns in the debug window, and both show the same pixels.
#   input_e2e.sh ZELMO_SCHEMA XCLOSE SCHEMA PROGRAM
source "$(dirname "$0")/x11.sh"
source "$(dirname "$0")/twoways.sh"
tool=$1 xclose=$2 schema=$3 program=$4
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

green=192,220,192 navy=0,0,128

# The left box at kx,ky: money green, a blue frame, a white card with a grey
# outline and black text. The right box at wx,wy: navy with white text.
painted() {
  shoot &&
    [[ $(at $((kx + 3)) $((ky + 3))) == "$green" ]] &&
    [[ $(at $((kx + 140)) $((ky + 110))) == 255,255,255 ]] &&
    [[ $(at $((wx + 3)) $((wy + 3))) == "$navy" ]]
}
check_picture() {
  eventually painted || fail "$1: no green and navy paint boxes"
  [[ $(at $((kx + 10)) $((ky + 90))) == 0,0,255 ]] || fail "$1: no blue frame at the left"
  [[ $(at $((kx + 20)) $((ky + 40))) == "$green" ]] || fail "$1: the frame is filled"
  [[ $(at $((kx + 186)) $((ky + 90))) == "$green" ]] || fail "$1: the frame reaches past x 182"
  has_colour 60 5 $((kx + 60)) $((ky + 58)) '#808080' || fail "$1: no grey outline at the card's top"
  [[ $(at $((kx + 31)) $((ky + 61))) == "$green" ]] || fail "$1: the card's corner is not rounded"
  has_colour 60 25 $((kx + 50)) $((ky + 75)) '#000000' || fail "$1: no black text on the card"
  has_colour 120 30 $((wx + 30)) $((wy + 70)) '#FFFFFF' || fail "$1: no white text in the navy box"
  [[ $(at $((wx + 185)) $((wy + 175))) == "$navy" ]] || fail "$1: the navy box is smaller than 190 by 180"
  [[ $(at $((mx + 220)) $((my + 100))) == $(at $((mx + 5)) $((my + 5))) ]] ||
    fail "$1: the boxes are not apart on the form"
}

# Keys typed into the window, then the wheel turned over it.
give_input() {
  xdotool windowfocus --sync "$main"
  xdotool key a; sleep 0.1
  xdotool key b; sleep 0.1
  xdotool mousemove $((wx + 95)) $((wy + 90)) click 4; sleep 0.1
  xdotool click 4; sleep 0.1
  xdotool click 5; sleep 0.1
  away
}

# copied ROW: the value of the debug window's row, as its " C " button copies it.
copied() {
  xdotool mousemove $((dx + 30)) $((dy + 35 + 13 * $1)) click 1 && sleep 0.2 &&
    xdotool mousemove $((dx + 100)) $((dy + 12)) click 1 && sleep 0.2 &&
    xclip -o -selection clipboard 2>/dev/null
}
copied_is() { [[ $(copied "$1") == "$2" ]]; }

# run LABEL [REFERENCE] COMMAND...
run() {
  local label=$1 reference=$2
  shift 2
  start_program "$label" "Zelmo Input" "$@"
  [[ $mw == 440 && $mh == 240 ]] || fail "$label: the window is ${mw}x${mh}"
  kx=$((mx + 20)) ky=$((my + 20)) wx=$((mx + 230)) wy=$((my + 20))
  check_picture "$label"
  window_crop "$work/$label-window.png"

  list_crop "$work/$label-list0.png"
  give_input
  wait_list "$label" "$reference"
  # The last values: the code and the character of "b", a turn towards the user.
  eventually copied_is 1 66 || fail "$label: row 1 holds '$(copied 1)'"
  eventually copied_is 2 '"b"' || fail "$label: row 2 holds '$(copied 2)'"
  eventually copied_is 3 -120 || fail "$label: row 3 holds '$(copied 3)'"

  close_program "$label" "$xclose"
}

run schema "" "$tool" run "$schema"
run program "$work/schema-list.png" "$program"

expect_same "the picture" "$work/schema-window.png" "$work/program-window.png"
expect_same "the debug window's list" "$work/schema-list.png" "$work/program-list.png"
echo "ok"
