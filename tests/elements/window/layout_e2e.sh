#!/usr/bin/env bash
# Placement under a real X server: two bands in one row of a cool bar along
# the top, a tab container with a red panel and its splitter on the first tab
# and a green one on the second, a navy bottom container. The splitter is
# dragged both ways and past its limit, and a click on the second tab shows
# its panel; every check reads a screenshot.   layout_e2e.sh DEMO XCLOSE
source "$(dirname "$0")/../../e2e/x11.sh"
demo=$1 xclose=$2
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/registry.sqlite3"

shot="$work/shot.png"
shoot() { import -window root "$shot"; }

# runs HEX X Y LENGTH across|down: the runs of exactly that colour ("#RRGGBB")
# along a row or a column of the last shot, one "FIRST LAST" a line, in
# screen coordinates.
runs() {
  local geometry
  if [[ $5 == across ]]; then geometry="${4}x1+$2+$3"; else geometry="1x${4}+$2+$3"; fi
  convert "$shot" -crop "$geometry" +repage -depth 8 txt:- |
    awk -v want="$1" -v base="$([[ $5 == across ]] && echo "$2" || echo "$3")" -v across="$([[ $5 == across ]] && echo 1 || echo 0)" '
      NR > 1 {
        split($1, at, /[,:]/); p = base + (across ? at[1] : at[2])
        if (toupper($3) == want) { if (first < 0 || p != last + 1) { if (first >= 0) print first, last; first = p } last = p }
      }
      BEGIN { first = -1 } END { if (first >= 0) print first, last }'
}
# has_dark X Y WIDTH HEIGHT: whether that part of the last shot has a
# nearly black pixel, as black text has.
has_dark() {
  convert "$shot" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + $4 + $5 < 150 { found = 1 } END { exit !found }'
}
# longest HEX X Y LENGTH across|down: the longest run, "FIRST LAST".
longest() { runs "$@" | awk '{ n = $2 - $1 + 1; if (n > best) { best = n; line = $0 } } END { print line }'; }

"$demo" & pid=$!
id=$(wait_window "Zelmo Layout")
read -r mx my mw mh < <(geometry "$id")
[[ $mw == 420 && $mh == 320 ]] || fail "window is ${mw}x${mh}, not 420x320"

red='#FF0000' yellow='#FFFF00' aqua='#00FFFF' navy='#000080' lime='#00FF00' purple='#800080'

# The red panel, found by the column through its middle and the row 10
# pixels under its top.
red_shown() {
  shoot || return 1
  read -r rtop rbottom < <(longest "$red" $((mx + 30)) "$my" "$mh" down) && [[ -n ${rtop:-} ]] || return 1
  y=$((rtop + 10))
  read -r rleft rright < <(longest "$red" "$mx" "$y" "$mw" across) && [[ -n ${rleft:-} ]]
}
eventually red_shown || fail "no red panel on the first tab"

# The bar: both bands in the top row, 24 high, the second stretched to the
# window's right edge, each with its text before it.
read -r a b < <(longest "$aqua" $((mx + mw - 3)) "$my" "$mh" down)
[[ $a == "$my" && $b == $((my + 23)) ]] || fail "the second band spans rows $a to $b, not the 24 at the top"
read -r ya yb < <(longest "$yellow" "$mx" $((my + 10)) "$mw" across)
read -r aa ab < <(longest "$aqua" "$mx" $((my + 10)) "$mw" across)
[[ $((yb - ya + 1)) == 120 ]] || fail "the first band's panel is $((yb - ya + 1)) wide, not 120"
[[ $ab == $((mx + mw - 1)) && $aa -gt $yb ]] || fail "the second band ($aa to $ab) does not follow the first to the edge"
has_dark "$mx" "$my" $((ya - mx)) 24 || fail "no text before the first band's panel"
has_dark $((yb + 1)) "$my" $((aa - yb - 1)) 24 || fail "no text before the second band's panel"

# The bottom container: 40 rows of navy at the bottom edge.
read -r na nb < <(longest "$navy" $((mx + mw / 2)) "$my" "$mh" down)
[[ $na == $((my + mh - 40)) && $nb == $((my + mh - 1)) ]] || fail "the bottom container spans rows $na to $nb"

# The red panel at the left of the tab's frame, 120 wide, its splitter
# beside it with the purple button; nothing green on the first tab.
[[ $((rright - rleft + 1)) == 120 ]] || fail "the red panel is $((rright - rleft + 1)) wide, not 120"
[[ $rtop -gt $((my + 24)) && $rbottom -lt $((my + mh - 40)) ]] || fail "the red panel is not between the bar and the bottom"
read -r pa pb < <(longest "$purple" $((rright + 1)) "$rtop" $((rbottom - rtop)) down)
[[ $((pb - pa + 1)) == 60 ]] || fail "the splitter's button beside the panel is $((pb - pa + 1)) high, not 60"
[[ -z $(runs "$lime" "$mx" "$y" "$mw" across) ]] || fail "the second tab's panel shows on the first"
cp "$shot" "$work/before.png"

# drag_bar DX: drags the bar from 4 pixels into it, at row y.
drag_bar() {
  xdotool mousemove $((rright + 4)) "$y" mousedown 1
  sleep 0.1
  xdotool mousemove $((rright + 4 + $1)) "$y"
  sleep 0.1
  xdotool mouseup 1
}
red_width() { red_shown && [[ $((rright - rleft + 1)) == "$1" ]]; }

drag_bar 60
eventually red_width 180 || fail "a drag of 60 left the panel $((rright - rleft + 1)) wide, not 180"
drag_bar -100
eventually red_width 80 || fail "a drag of -100 left the panel $((rright - rleft + 1)) wide, not 80"
# Past the window's edge the bar stops inside the frame: 420 less the frame
# (2 on each side) and the bar (8).
drag_bar 1000
eventually red_width 408 || fail "a drag past the edge left the panel $((rright - rleft + 1)) wide, not 408"
read -r pa pb < <(longest "$purple" $((rright + 1)) "$rtop" $((rbottom - rtop)) down)
[[ $((pb - pa + 1)) == 60 ]] || fail "the splitter's button left the window"

# The second tab: its light top edge is the longest white run on the row two
# pixels under the strip's top, which is the bar's bottom.
read -r ta tb < <(longest '#FFFFFF' "$mx" $((my + 24 + 2)) "$mw" across)
[[ -n ${ta:-} ]] || fail "no tab edge under the bar"
xdotool mousemove $(((ta + tb) / 2)) $((my + 24 + 10)) click 1
green_shown() { shoot && [[ -n $(runs "$lime" "$mx" "$y" "$mw" across) ]] && [[ -z $(runs "$red" "$mx" "$y" "$mw" across) ]]; }
eventually green_shown || fail "a click on the second tab did not show its panel alone"
read -r ga gb < <(longest "$lime" "$mx" "$y" "$mw" across)
[[ $ga == $((mx + 2)) && $gb == $((mx + mw - 3)) ]] || fail "the green panel spans $ga to $gb, not the frame's inside"
[[ -z $(runs "$purple" "$mx" $(((rtop + rbottom) / 2)) "$mw" across) ]] || fail "the splitter shows on the second tab"

"$xclose" "$id"
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after the close request"
echo "ok: bands, splitter dragged to 180, 80 and 408, second tab shown, exit code 0"
