# Helpers for the checks that run one program two ways, from its schema by
# zelmo-schema and compiled from the same schema, and compare what the X
# server shows of each. Sourced after x11.sh, with $work set.

read -r sw sh < <(screen_size)

# Out of every window: the bottom right corner of the screen.
away() { xdotool mousemove $((sw - 5)) $((sh - 5)); }

# start_program LABEL TITLE COMMAND...: starts the program with a settings
# store of its own and the pointer away from every window, so that every run
# starts alike. Sets pid, main (and mx my mw mh, its geometry), debug (and dx
# dy, its place) once the debug window has been widened to 300 by 200: it
# opens narrow when no place is stored.
start_program() {
  away
  run_program "$@"
}

# run_program LABEL TITLE COMMAND...: start_program with the pointer left
# where it is.
run_program() {
  local label=$1 title=$2
  shift 2
  export ZELMO_REGISTRY="$work/$label.sqlite3"
  "$@" &
  pid=$!
  main=$(wait_window "$title")
  debug=$(wait_window Debug)
  read -r mx my mw mh < <(geometry "$main")
  xdotool windowsize "$debug" 300 200
  eventually debug_widened || fail "$label: the debug window did not widen"
  read -r dx dy _ _ < <(geometry "$debug")
}

debug_widened() {
  local w h
  read -r _ _ w h < <(geometry "$debug") && [[ $w == 300 && $h == 200 ]]
}

shoot() { import -window root "$work/shot.png"; }

# crop OUT WIDTH HEIGHT X Y: a part of the last shot.
crop() { convert "$work/shot.png" -crop "$2x$3+$4+$5" +repage "$1"; }

# at X Y: the colour of the last shot there, as "R,G,B".
at() { pixel "$work/shot.png" "$1" "$2"; }

# has_colour WIDTH HEIGHT X Y HEX: whether that part of the last shot has a
# pixel of exactly that colour ("#RRGGBB").
has_colour() {
  local colours
  colours=$(convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -format %c histogram:info:)
  grep -qi "$5" <<<"$colours"
}

# same_image A B: whether the two pictures are equal pixel for pixel.
same_image() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $differing == 0 ]]
}

# The main window as it is now, kept as OUT.
window_crop() { shoot && crop "$1" "$mw" "$mh" "$mx" "$my"; }

# The debug window's list below its tool bar, kept as OUT. Taken straight
# from the screen: it is taken again and again while the list settles.
list_crop() { import -window root -crop 296x165+$((dx + 2))+$((dy + 30)) +repage "$1"; }

# list_settled LABEL [REFERENCE]: after the input, the list as it is once it
# shows the input, kept as LABEL-list.png. Without a reference (the first
# run) it must differ from LABEL-list0.png, taken before the input, and keep
# still for a while; a later run must match the first run's picture.
list_settled() {
  local out="$work/$1-list.png"
  list_crop "$out" || return 1
  if [[ -n ${2:-} ]]; then
    same_image "$out" "$2"
  else
    ! same_image "$out" "$work/$1-list0.png" && sleep 0.5 && list_crop "$work/still.png" &&
      same_image "$out" "$work/still.png"
  fi
}

# wait_list LABEL [REFERENCE]: list_settled, given its time.
wait_list() {
  eventually list_settled "$1" "${2:-}" && return 0
  [[ -n ${2:-} ]] && expect_same "the debug window's list" "$work/$1-list.png" "$2"
  fail "$1: the debug window's list does not show the input"
}

# expect_same WHAT A B: fails unless the two runs' pictures are equal.
expect_same() {
  local differing
  differing=$(compare -metric AE "$2" "$3" null: 2>&1) || true
  [[ $differing == 0 ]] || fail "$1 differs between the runs: $differing pixels ($2, $3)"
}

# close_program LABEL XCLOSE: the close request a window manager sends, and
# the exit code 0 it must give.
close_program() {
  "$2" "$main"
  wait_exit "$pid"
  [[ $exit_code == 0 ]] || fail "$1: exit code $exit_code after closing the main window"
}
