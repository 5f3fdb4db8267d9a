#!/usr/bin/env bash
# The shapes example run two ways, from its schema by zelmo-schema and as the
# program built from it: each shows its picture, icon and size limits, counts
# the same mouse buttons in the debug window and grows its paint box with
# the window, and both show the same pixels.
#   shapes_e2e.sh ZELMO_SCHEMA XCLOSE SCHEMA PROGRAM
source "$(dirname "$0")/x11.sh"
source "$(dirname "$0")/twoways.sh"
tool=$1 xclose=$2 schema=$3 program=$4
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

cream=255,251,240

# The picture in a paint box at bx,by: cream, the yellow panel with its navy
# outline, the red badge with rounded corners and a maroon outline, the
# purple title and the green note.
painted() {
  shoot &&
    [[ $(at $((bx + 5)) $((by + 5))) == "$cream" ]] &&
    [[ $(at $((bx + 90)) $((by + 65))) == 255,255,0 ]] &&
    [[ $(at $((bx + 250)) $((by + 65))) == 255,0,0 ]]
}
check_picture() {
  eventually painted || fail "$1: no cream paint box with a yellow panel and a red badge"
  [[ $(at $((mx + 5)) $((my + 5))) == 192,192,192 ]] || fail "$1: the form is not silver"
  # The panel spans 20,20 to 160,110: Point2 is its size.
  [[ $(at $((bx + 150)) $((by + 100))) == 255,255,0 ]] || fail "$1: the panel is not 140 by 90"
  [[ $(at $((bx + 170)) $((by + 65))) == "$cream" ]] || fail "$1: the panel reaches past x 160"
  has_colour 8 40 $((bx + 17)) $((by + 40)) '#000080' || fail "$1: no navy outline at the panel's left"
  has_colour 20 8 $((bx + 240)) $((by + 26)) '#800000' || fail "$1: no maroon outline at the badge's top"
  [[ $(at $((bx + 192)) $((by + 32))) == "$cream" ]] || fail "$1: the badge's corner is not rounded"
  has_colour 150 40 $((bx + 24)) $((by + 125)) '#800080' || fail "$1: no purple title"
  has_colour 300 20 $((bx + 24)) $((by + 175)) '#008000' || fail "$1: no green note"
  has_colour 340 40 $((bx + 0)) $((by + 125)) '#000000' && fail "$1: black text: the fonts' colours are lost"
  return 0
}

# The window icon as a list of numbers, one a line: for each image its
# width, its height and its pixels, row by row, as 0xAARRGGBB.
icon_sizes() { awk 'i == 0 { w = $1; printf "%d ", w; i = w * w + 2 } { i-- }' "$1"; }
# icon_pixel FILE X Y: the pixel of the 32-pixel image, as the number it is.
icon_pixel() {
  awk -v x="$2" -v y="$3" 'i == 0 { w = $1; start = NR + 2; i = w * w + 2 }
    w == 32 && NR == start + y * 32 + x { print $1 } { i-- }' "$1"
}

# Buttons over the picture, far apart so that no two make a double click:
# left, right, middle, left.
press_buttons() {
  xdotool mousemove $((bx + 60)) $((by + 50)) click 1; sleep 0.2
  xdotool mousemove $((bx + 250)) $((by + 60)) click 3; sleep 0.2
  xdotool mousemove $((bx + 150)) $((by + 195)) click 2; sleep 0.2
  xdotool mousemove $((bx + 300)) $((by + 150)) click 1; sleep 0.2
  away
}

# The window at 440 by 330, and the paint box, anchored on all sides, at 400
# by 250.
grown() { read -r _ _ mw mh < <(geometry "$main") && [[ $mw == 440 && $mh == 330 ]]; }
box_grown() { shoot && [[ $(at $((bx + 395)) $((by + 245))) == "$cream" ]]; }

# run LABEL [REFERENCE] COMMAND...
run() {
  local label=$1 reference=$2
  shift 2
  start_program "$label" "Zelmo Shapes" "$@"
  [[ $mw == 380 && $mh == 300 ]] || fail "$label: the window is ${mw}x${mh}"
  local hints
  hints=$(xprop -id "$main" WM_NORMAL_HINTS)
  grep -q 'minimum size: 320 by 260' <<<"$hints" || fail "$label: minimum size: $hints"
  grep -q 'maximum size: 480 by 360' <<<"$hints" || fail "$label: maximum size: $hints"
  # The icon: the two images beside the schema, yellow and red where the
  # larger one is.
  xprop -id "$main" -notype -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON | tr -d ' ' | cut -d= -f2 |
    tr , '\n' >"$work/$label-icon.txt"
  [[ $(icon_sizes "$work/$label-icon.txt") == "16 32 " ]] ||
    fail "$label: window icon sizes: $(icon_sizes "$work/$label-icon.txt")"
  [[ $(icon_pixel "$work/$label-icon.txt" 10 10) == $((0xffffff00)) ]] ||
    fail "$label: the icon is not yellow at 10,10"
  [[ $(icon_pixel "$work/$label-icon.txt" 21 21) == $((0xffff0000)) ]] ||
    fail "$label: the icon is not red at 21,21"

  bx=$((mx + 20)) by=$((my + 20))
  check_picture "$label"
  window_crop "$work/$label-window.png"

  list_crop "$work/$label-list0.png"
  press_buttons
  wait_list "$label" "$reference"

  # Within its limits the window grows, and the paint box with it.
  xdotool windowsize "$main" 440 330
  eventually grown || fail "$label: the window did not grow"
  eventually box_grown || fail "$label: the paint box did not grow to 400 by 250"
  [[ $(at $((bx + 405)) $((by + 245))) == 192,192,192 ]] || fail "$label: the paint box is wider than 400"
  check_picture "$label"
  window_crop "$work/$label-grown.png"

  close_program "$label" "$xclose"
}

run schema "" "$tool" run "$schema"
run program "$work/schema-list.png" "$program"

expect_same "the picture" "$work/schema-window.png" "$work/program-window.png"
expect_same "the grown picture" "$work/schema-grown.png" "$work/program-grown.png"
expect_same "the debug window's list" "$work/schema-list.png" "$work/program-list.png"
cmp -s "$work/schema-icon.txt" "$work/program-icon.txt" || fail "the window icons differ"
echo "ok"
