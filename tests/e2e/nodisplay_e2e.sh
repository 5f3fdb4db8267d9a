#!/usr/bin/env bash
# The program started where there is no display to show it on: without
# DISPLAY, and with a display that does not exist. It ends at once with exit
# code 1 and one line that names the display. Needs no X server.
#   nodisplay_e2e.sh ZELMO
set -euo pipefail
zelmo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number that no server has.
number=99
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done

# check WHAT EXPECTED DISPLAY-SETTING ARG...: runs the program with only
# that display setting and the toolkit's own choice of window system.
check() {
  local what=$1 expected=$2 display=$3
  shift 3
  local code=0
  (
    cd "$work"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE DISPLAY
    [[ -n $display ]] && export DISPLAY=$display
    export ZELMO_REGISTRY="$work/registry.sqlite3"
    exec timeout 20 "$zelmo" "$@"
  ) >"$work/out" 2>"$work/err" || code=$?
  [[ $code == 1 ]] || fail "$what: exit code $code: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$what: standard error holds: $(cat "$work/err")"
  grep -qxF "zelmo: $expected" "$work/err" || fail "$what: standard error says: $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$what: standard output holds: $(cat "$work/out")"
  [[ ! -e $work/registry.sqlite3 ]] || fail "$what: the settings store was made"
  [[ -z $(find "$work" -name 'core*') ]] || fail "$what: a core file"
}

check "no DISPLAY" "cannot open display: DISPLAY is not set" ""
check "no DISPLAY, /ih" "cannot open display: DISPLAY is not set" "" /ih
check "display :$number" "cannot open display :$number" ":$number"
check "display :$number, /ih" "cannot open display :$number" ":$number" /ih
echo "ok"
