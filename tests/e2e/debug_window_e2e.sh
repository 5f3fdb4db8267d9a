#!/usr/bin/env bash
# The debug window of the test program on a real X server, on a bare display
# or under a window manager (openbox, started here on the test's display and
# stopped at the end): it stays above the main window, a click activates it
# and Ctrl+C copies, tool tips show while it is not active, its place
# survives restarts, a place on no screen or a huge size comes back
# reachable and, frame included, no larger than the screen, and damaged, hand-edited and locked settings give
# the defaults without a write.
#   debug_window_e2e.sh ZELMO XCLOSE bare|openbox
source "$(dirname "$0")/x11.sh"
zelmo=$1 xclose=$2 mode=$3
work=$(mktemp -d)
pid= wm= holder=
trap 'kill $pid $holder 2>/dev/null || true; [[ -n $wm ]] && { kill $wm; wait $wm; } 2>/dev/null; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/registry.sqlite3"

# A window manager runs: the root names a window of its, which still exists
# (a manager that ended leaves the root's property behind).
managed() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/{print $NF}')
  [[ -n $check ]] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}
if [[ $mode == openbox ]]; then
  command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }
  managed && { echo "another window manager runs on the display"; exit 77; }
  # Its settings and caches in the test's own directory, none of the user's.
  XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 & wm=$!
  eventually managed || fail "openbox did not start: $(cat "$work/openbox.log")"
else
  managed && { echo "a window manager runs on the display: not a bare display"; exit 77; }
fi
read -r sw sh < <(screen_size)

# store NAME=VALUE...: a store of the debug window's values, made as the
# program makes it, with REG_DWORD values.
store() {
  rm -f "$ZELMO_REGISTRY"
  sqlite3 "$ZELMO_REGISTRY" "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,
      name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));
    CREATE TABLE key_values(key_id INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,
      type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key_id, name));
    PRAGMA user_version = 1;
    INSERT INTO keys VALUES(1, 0, 'Software'), (2, 1, 'Zelmo'), (3, 2, 'Debug');"
  local pair name value hex
  for pair in "$@"; do
    name=${pair%%=*} value=${pair#*=}
    hex=$(printf '%08X' $((value & 0xFFFFFFFF)))
    hex=${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}
    sqlite3 "$ZELMO_REGISTRY" "INSERT INTO key_values VALUES(3, '$name', 4, x'$hex');"
  done
}
# The stored place as "LEFT TOP WIDTH HEIGHT", signed.
place() {
  local hexes value out=() h
  hexes=$(sqlite3 "$ZELMO_REGISTRY" "SELECT hex(data) FROM key_values WHERE lower(name) IN ('left', 'top', 'width', 'height')
    ORDER BY CASE lower(name) WHEN 'left' THEN 1 WHEN 'top' THEN 2 WHEN 'width' THEN 3 ELSE 4 END;" 2>/dev/null)
  for h in $hexes; do
    value=$((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2}))
    ((value >= 2147483648)) && value=$((value - 4294967296))
    out+=("$value")
  done
  echo "${out[*]}"
}

# toplevel ID: the child of the root that holds the window (the window
# manager's frame, or the window itself on a bare display).
toplevel() {
  local id=$1 tree
  for _ in 1 2 3 4 5 6; do
    tree=$(xwininfo -tree -id "$id")
    grep -q 'Parent window id:.*(the root window)' <<<"$tree" && break
    id=$(awk '/Parent window id:/{print $4}' <<<"$tree")
  done
  printf '%d\n' "$id"
}
# frame_geometry ID: "X Y WIDTH HEIGHT" with the window manager's frame.
frame_geometry() {
  xwininfo -frame -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                                  /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}
# under X Y: the top-level window under the pointer there.
under() {
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}

start() {
  "$zelmo" & pid=$!
  main=$(wait_window "Test PaintBoxVCL")
  debug=$(wait_window "Debug")
  sleep 0.5  # the window manager's frame and placement
}
stop() {
  "$xclose" "$main"
  wait_exit "$pid"
  [[ $exit_code == 0 ]] || fail "exit code $exit_code after closing the main window"
  pid=
}
topmost() { xprop -id "$debug" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
# click_tool X Y OFFSET: a click on the tool button OFFSET pixels into the
# tool bar of the debug window at X, Y.
click_tool() { xdotool mousemove $(($1 + $3)) $(($2 + 12)) click 1; sleep 0.3; }

# ---- Above the main window, activated by a click, Ctrl+C, tool tips --------
mx=$(((sw - 400) / 2)) my=$(((sh - 300) / 2))  # the main window, centred
store Left=$((mx + 250)) Top=$((my + 150)) Width=300 Height=200
start
read -r dx dy dw dh < <(geometry "$debug")
[[ "$dx $dy $dw $dh" == "$((mx + 250)) $((my + 150)) 300 200" ]] || fail "the debug window is at $dx,$dy ${dw}x$dh"
debug_top=$(toplevel "$debug") main_top=$(toplevel "$main")
over_x=$((mx + 300)) over_y=$((my + 250))  # where the two overlap
debug_above() { [[ $(under $over_x $over_y) == "$debug_top" ]]; }
eventually debug_above || fail "the main window covers the debug window"
# Clicking the main window activates it; the debug window stays above.
xdotool mousemove $((mx + 20)) $((my + 20)) click 1
focused() { [[ $(toplevel "$(xdotool getwindowfocus)") == "$1" ]]; }
eventually focused "$main_top" || fail "a click did not make the main window active"
sleep 0.3
debug_above || fail "the active main window covers the debug window"

# A tool tip over the inactive debug window.
tooltip() {
  local w
  for w in $(xdotool search --onlyvisible --class zelmo 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
  done
  return 1
}
xdotool mousemove $((dx + 15)) $((dy + 10)); sleep 0.2; xdotool mousemove $((dx + 20)) $((dy + 12))
eventually tooltip || fail "no tool tip over the inactive debug window"

# Into the paint box and out: row 1 gets a value, row 2 none. A click on
# row 2 activates the debug window, and " C " empties the clipboard; then
# Ctrl+C on row 1 copies its value.
xdotool mousemove $((mx + 100)) $((my + 100)); sleep 0.3
xdotool mousemove $((sw - 5)) $((sh - 5)); sleep 0.3
xdotool mousemove $((dx + 30)) $((dy + 62)) click 1
eventually focused "$debug_top" || fail "a click did not make the debug window active"
click_tool "$dx" "$dy" 100
emptied() { [[ -z $(xclip -o -selection clipboard 2>/dev/null) ]]; }
eventually emptied || fail "row 2 has a value: '$(xclip -o -selection clipboard 2>/dev/null)'"
xdotool mousemove $((dx + 30)) $((dy + 48)) click 1
copied() { xdotool key ctrl+c && sleep 0.2 && [[ $(xclip -o -selection clipboard 2>/dev/null) == NULL ]]; }
eventually copied || fail "Ctrl+C put '$(xclip -o -selection clipboard 2>/dev/null)' on the clipboard, not NULL"
stop

# ---- The place across restarts, with " P " pressed before the save -------
store Left=200 Top=150 Width=300 Height=200
for presses in 1 2 3; do
  start
  read -r dx dy dw dh < <(geometry "$debug")
  [[ "$dx $dy $dw $dh" == "200 150 300 200" ]] || fail "round $presses: the debug window is at $dx,$dy ${dw}x$dh"
  id=$debug
  for ((i = 1; i <= presses; i++)); do click_tool "$dx" "$dy" 20; done
  # Odd counts leave it topmost, even ones release it; the window stays the same.
  if ((presses % 2)); then topmost || fail "round $presses: not kept above"; else ! topmost || fail "round $presses: still kept above"; fi
  [[ $(xdotool search --onlyvisible --name '^Debug$' | head -n 1) == "$id" ]] || fail "round $presses: a new debug window"
  click_tool "$dx" "$dy" 135  # SP
  saved() { [[ $(place) == "200 150 300 200" ]]; }
  eventually saved || fail "round $presses: the store holds $(place)"
  stop
done

# ---- A place on no screen, a size beyond the desktop ------------------------
for stored_place in "Left=5000 Top=-5000 Width=100000 Height=100000" "Left=-5000 Top=5000 Width=300 Height=200"; do
  # shellcheck disable=SC2086
  store $stored_place
  start
  read -r fx fy fw fh < <(frame_geometry "$debug")
  read -r dx dy dw dh < <(geometry "$debug")
  # Never larger than the screen with the frame that the window manager
  # draws around it (none on a bare display).
  fl=0 fr=0 ft=0 fb=0
  read -r fl fr ft fb < <(xprop -id "$debug" _NET_FRAME_EXTENTS | awk -F' = ' '/=/{gsub(",", ""); print $2}') || true
  ((dw + fl + fr <= sw && dh + ft + fb <= sh)) ||
    fail "$stored_place: the window is ${dw}x$dh with a frame of $fl $fr $ft $fb"
  # The title bar (the frame's top, or the window's own top) is on the screen.
  ((fx >= 0 && fy >= 0 && fx < sw - 20 && fy < sh - 20)) || fail "$stored_place: the window is at $fx,$fy"
  [[ $(under $((fx + 40)) $((fy + 5))) == "$(toplevel "$debug")" ]] || fail "$stored_place: its top cannot be reached"
  peak=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
  ((peak < 150000)) || fail "$stored_place: the program took $peak kB"
  stop
done

# ---- Settings that give the defaults, without a write ---------------------
defaults_without_write() {  # CASE: the store is in place; sets before
  before=$(md5sum <"$ZELMO_REGISTRY")
  start
  read -r dx dy dw dh < <(geometry "$debug")
  [[ "$dx $dy $dh" == "0 105 80" ]] || fail "$1: the debug window is at $dx,$dy ${dw}x$dh"
  ((dw < 200)) || fail "$1: the debug window is $dw wide"
  [[ $(md5sum <"$ZELMO_REGISTRY") == "$before" ]] || fail "$1: the store was written"
}
# Height's index entry leads to Left's row: a write of Height would land there.
store Left=16 Top=200 Width=300 Height=150
offset=$(grep -obUa Height "$ZELMO_REGISTRY" | awk -F: '$1 >= 4 * 4096 {print $1; exit}')
[[ -n $offset ]] || fail "no index entry for Height"
printf '\001' | dd of="$ZELMO_REGISTRY" bs=1 seek=$((offset + 6)) conv=notrunc status=none
defaults_without_write "a damaged store"
read -r dx dy _ _ < <(geometry "$debug")
click_tool "$dx" "$dy" 135  # SP: nothing is written either
stop
[[ $(md5sum <"$ZELMO_REGISTRY") == "$before" ]] || fail "a damaged store: SP wrote"

# A hand edit: a number in place of the four bytes.
store Left=0 Top=105 Width=300
sqlite3 "$ZELMO_REGISTRY" "UPDATE key_values SET data = 500 WHERE name = 'Width'"
defaults_without_write "a hand-edited width"
stop

# Another program keeps the store locked: the program starts all the same.
store Left=40 Top=200 Width=300 Height=150
# It holds the lock until its input ends.
mkfifo "$work/sql"
sqlite3 "$ZELMO_REGISTRY" <"$work/sql" & holder=$!
exec 3>"$work/sql"
echo "BEGIN EXCLUSIVE;" >&3
locked() { ! sqlite3 "$ZELMO_REGISTRY" "SELECT count(*) FROM key_values" >/dev/null 2>&1; }
eventually locked || fail "the store could not be locked"
defaults_without_write "a locked store"
read -r dx dy _ _ < <(geometry "$debug")
click_tool "$dx" "$dy" 135
stop
exec 3>&-
wait $holder || true
holder=
[[ $(place) == "40 200 300 150" ]] || fail "a locked store: it holds $(place)"
echo "ok"
