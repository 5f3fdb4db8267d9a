#!/usr/bin/env bash
# The main form and paint box under a real X server: a 400 by 300 window,
# centred, showing the paint box's clear colour; a close request ends it with
# exit code 0.   window_e2e.sh DEMO XCLOSE
source "$(dirname "$0")/../../e2e/x11.sh"
demo=$1 xclose=$2
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"; kill $pid 2>/dev/null || true' EXIT

"$demo" & pid=$!
id=$(wait_window "Test PaintBoxVCL")
read -r x y w h < <(geometry "$id")
read -r sw sh < <(screen_size)
[[ $w == 400 && $h == 300 ]] || fail "window is ${w}x${h}, not 400x300"
[[ $x == $(((sw - 400) / 2)) && $y == $(((sh - 300) / 2)) ]] || fail "window at $x,$y is not centred on ${sw}x${sh}"

painted() {
  import -window root "$shot" && inside=$(pixel "$shot" $((x + 40 + 145)) $((y + 30 + 100))) &&
    [[ $inside == "166,202,240" ]]
}
eventually painted || fail "paint box shows $inside, not sky blue"
beside=$(pixel "$shot" $((x + 10)) $((y + 10)))
[[ $beside != "166,202,240" ]] || fail "sky blue outside the paint box"

"$xclose" "$id"
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after the close request"
echo "ok: 400x300 at $x,$y, paint box $inside, exit code 0"
