#!/usr/bin/env bash
# Keys, the wheel and the pointer of a real X server, as a program's main
# form reports them: key codes as a Windows US keyboard sends them, a
# character only from keys that type, a held key repeating its key-down and
# released once, the wheel under Alt, and no pointer entry at start-up from
# where the form was before it was centred.
#   keys_e2e.sh ZELMO_SCHEMA XCLOSE
source "$(dirname "$0")/x11.sh"
tool=$1 xclose=$2
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/twoways.sh"

# The form's outputs, each counted on a row of the debug window.
rows=(KeyDown KeyUp KeyPress Wheel Enter Leave Move)
outputs=(OnKeyDown OnKeyUp OnKeyPress OnMouseWheel OnMouseEnter OnMouseLeave OnMouseMove)
{
  printf '[program]\nname = "KeysCheck"\n\n'
  printf '[[element]]\nname = "MainForm"\nclass = "SimpleForm"\nWidth = 400\nHeight = 300\nCaption = "Keys"\n\n'
  for i in "${!rows[@]}"; do
    printf '[[element]]\nname = "Debug_%d"\nclass = "Debug"\nPointName1 = "%s"\n\n' $((i + 1)) "${rows[i]}"
    printf '[[link]]\nfrom = "MainForm.%s"\nto = "Debug_%d.Trace"\n\n' "${outputs[i]}" $((i + 1))
  done
} >"$work/keys.toml"
down=1 up=2 press=3 wheel=4 enter=5 leave=6 move=7

# launch LABEL X Y: starts the program with the pointer at X,Y, as
# run_program does.
launch() {
  xdotool mousemove "$2" "$3"
  run_program "$1" Keys "$tool" run "$work/keys.toml"
}

# copied ROW: the value of the debug window's row, as its " C " button copies it.
copied() {
  xdotool mousemove $((dx + 30)) $((dy + 35 + 13 * $1)) click 1 && sleep 0.2 &&
    xdotool mousemove $((dx + 100)) $((dy + 12)) click 1 && sleep 0.2 &&
    xclip -o -selection clipboard 2>/dev/null
}
# expect_row ROW VALUE WHAT: the row comes to hold the value within a few
# copies (each takes half a second), so that a failure is told in time.
expect_row() {
  local value
  for _ in $(seq 12); do
    value=$(copied "$1")
    [[ $value == "$2" ]] && return 0
  done
  fail "$3: row ${rows[$1 - 1]} holds '$value', not '$2'"
}

# count_crop ROW OUT: the count of a row as the screen shows it.
count_crop() { import -window root -crop 45x12+$((dx + 182))+$((dy + 31 + 13 * $1)) +repage "$2"; }

# key KEY CODE: the key pressed and released on the form gives that code.
key() {
  xdotool windowfocus --sync "$main" key "$1"
  expect_row $down "$2" "key $1"
}

# ---- The pointer over the form's final place at start-up; one key tap ----------

launch over $((sw / 2)) $((sh / 2))
count_crop $up "$work/up0.png"
xdotool windowfocus --sync "$main" key h
tapped() {
  count_crop $up "$work/up1.png" && count_crop $down "$work/down1.png" &&
    ! same_image "$work/up1.png" "$work/up0.png" && same_image "$work/up1.png" "$work/down1.png"
}
eventually tapped || fail "a key tap does not count as many key-downs as key-ups"
expect_row $enter NULL "the pointer over the form at start-up"
expect_row $move $((sw / 2 - mx)) "the pointer over the form at start-up"
close_program over "$xclose"

# ---- The pointer where the form was first shown, before it was centred ---------

launch first 5 5
# A key held for a second: several key-downs, one key-up, as after a tap.
xdotool windowfocus --sync "$main" keydown h sleep 1 keyup h
held() {
  count_crop $up "$work/up2.png" && count_crop $down "$work/down2.png" &&
    same_image "$work/up2.png" "$work/up1.png" && ! same_image "$work/down2.png" "$work/down1.png"
}
eventually held || fail "a held key does not give several key-downs and one key-up"
expect_row $down 72 "the held key"
# Nothing of the pointer, which is at the form's first place only.
expect_row $enter "" "the pointer at the form's first place"
expect_row $press '"h"' "the held key"
expect_row $move "" "the pointer at the form's first place"
expect_row $up 72 "the held key"
expect_row $leave "" "the pointer at the form's first place"

key a 65
key shift+1 49
key apostrophe 222
key period 190
key minus 189
key comma 188
key shift+comma 188
# The extra key of 102-key keyboards (X key code 94) types unshifted what
# Shift+comma types; only the X keyboard map tells them apart.
key 94 226
key bracketleft 219
key grave 192
key Caps_Lock 20
xdotool key Caps_Lock  # off again
key Num_Lock 144
key KP_5 101
key KP_Add 107
key F5 116
# Keys that do not type leave the last character.
xdotool windowfocus --sync "$main" key a
key Delete 46
expect_row $press '"a"' "Delete"
key Left 37
expect_row $press '"a"' "Left"

# The wheel over the form: a notch is 120 with Alt held too; a horizontal
# wheel is nothing.
xdotool mousemove $((mx + 200)) $((my + 150)) sleep 0.2 click 5
expect_row $wheel -120 "a notch towards the user"
expect_row $enter NULL "the pointer moved over the form"
xdotool windowfocus --sync "$main" mousemove $((mx + 200)) $((my + 150)) sleep 0.2 keydown alt click 4 keyup alt
expect_row $wheel 120 "a notch away from the user with Alt held"
expect_row $down 18 "Alt"
xdotool windowfocus --sync "$main" mousemove $((mx + 200)) $((my + 150)) sleep 0.2 \
  keydown alt click 6 keyup alt click 6 click 7
expect_row $wheel 120 "the horizontal wheel"
close_program first "$xclose"
echo "ok"
