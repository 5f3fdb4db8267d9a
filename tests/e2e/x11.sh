# Helpers for the end-to-end tests, which check the real program with real
# X clients only. Sourced by the test scripts.
set -euo pipefail

# Without an X display there is nothing to check: CTest counts 77 as skipped.
[[ -n ${DISPLAY:-} ]] || { echo "no X display"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_window TITLE: prints the id of the visible window with that title.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no visible window titled '$1'"
}

# geometry ID: prints "X Y WIDTH HEIGHT" of a window as the X server has it.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                           /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}

screen_size() { xwininfo -root | awk '/^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w, h}'; }

# pixel FILE X Y: prints the colour as "R,G,B".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# eventually COMMAND...: runs the command until it succeeds, for up to 10 s,
# so that a slow machine (a sanitizer build, a busy CI) gets its time.
eventually() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# wait_exit PID: waits up to 10 s for the program (a child of this shell)
# and sets exit_code.
wait_exit() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; fail "the program did not end"; fi
  exit_code=0
  wait "$1" || exit_code=$?
}
