#!/usr/bin/env bash
# The test program under a real X server, checked with X clients only: the
# two windows, the picture, the mouse counted in the debug window, the copy
# button, the saved place, the close, and the information box.
#   program_e2e.sh ZELMO XCLOSE
source "$(dirname "$0")/x11.sh"
zelmo=$1 xclose=$2
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/registry.sqlite3"

"$zelmo" & pid=$!
main=$(wait_window "Test PaintBoxVCL")
debug=$(wait_window "Debug")

# Titles, size, place, topmost.
xprop -id "$main" WM_NAME | grep -q '"Test PaintBoxVCL"' || fail "main window title"
xprop -id "$debug" WM_NAME | grep -q '"Debug"' || fail "debug window title"
icons=$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
[[ $icons == "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ]] || fail "window icon images: $icons"
read -r x y w h < <(geometry "$main")
read -r sw sh < <(screen_size)
[[ $w == 400 && $h == 300 ]] || fail "main window is ${w}x${h}"
[[ $x == $(((sw - 400) / 2)) && $y == $(((sh - 300) / 2)) ]] || fail "main window at $x,$y is not centred"
xprop -id "$debug" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "debug window is not kept on top"
read -r dx dy dw dh < <(geometry "$debug")
[[ $dx == 0 && $dy == 105 && $dh == 80 ]] || fail "first-run debug window at $dx,$dy ${dw}x${dh}"

# The picture: sky blue, the red outline, never teal inside, yellow text.
xdotool mousemove $((sw - 5)) $((sh - 5))  # away from every window
bx=$((x + 40)) by=$((y + 30))
painted() {
  import -window root "$work/shot.png" &&
    [[ $(pixel "$work/shot.png" $((bx + 5)) $((by + 5))) == "166,202,240" ]] &&
    [[ $(pixel "$work/shot.png" $((bx + 11)) $((by + 80))) == "255,0,0" ]]
}
eventually painted || fail "no sky blue paint box with a red outline"
[[ $(pixel "$work/shot.png" $((bx + 130)) $((by + 149))) == "255,0,0" ]] || fail "no red outline at the bottom"
colours=$(convert "$work/shot.png" -crop 220x120+$((bx + 20))+$((by + 20)) -format %c histogram:info:)
grep -qi '#FFFF00' <<<"$colours" || fail "no yellow text"
grep -qi '#008080' <<<"$colours" && fail "teal inside the rectangle"
text=$(convert "$work/shot.png" -crop 40x20+$((bx + 25))+$((by + 50)) -format %c histogram:info:)
grep -qi '#FFFF00' <<<"$text" || fail "the text does not start at 25,50"

# Into the paint box and out again: row 1 counts the entry. Select row 1
# and copy its value.
xdotool mousemove $((bx + 145)) $((by + 100)); sleep 0.3
xdotool mousemove $((sw - 5)) $((sh - 5)); sleep 0.3
xdotool windowsize "$debug" 300 200
widened() { read -r _ _ dw _ < <(geometry "$debug") && [[ $dw == 300 ]]; }
eventually widened || fail "the debug window did not widen"
sleep 0.3
copied() {
  xdotool mousemove $((dx + 30)) $((dy + 48)) click 1 && sleep 0.2 &&  # row 1
    xdotool mousemove $((dx + 100)) $((dy + 12)) click 1 && sleep 0.2 &&  # " C "
    [[ $(xclip -o -selection clipboard 2>/dev/null) == NULL ]]
}
eventually copied || fail "the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)', not NULL"

# "SP" saves the debug window's place into the settings store.
expected=$'height|C8000000\nleft|00000000\ntop|69000000\nwidth|2C010000'
stored() {
  sqlite3 "$ZELMO_REGISTRY" "select lower(name), hex(data) from key_values where lower(name) in ('left','top','width','height') order by lower(name);" 2>/dev/null
}
saved() { [[ $(stored) == "$expected" ]]; }
xdotool mousemove $((dx + 135)) $((dy + 12)) click 1
eventually saved || fail "the store holds: $(stored)"

# A close request ends the program with exit code 0.
"$xclose" "$main"
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after closing the main window"

# /ih: the information box alone, dismissed with a key press.
"$zelmo" /ih & pid=$!
box=$(wait_window "Zelmo Info")
windows=$(xdotool search --onlyvisible --name . | wc -l)
[[ $windows == 1 ]] || fail "$windows windows with /ih"
xdotool windowfocus --sync "$box" key Return
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after the information box"
echo "ok"
