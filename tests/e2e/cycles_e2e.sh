#!/usr/bin/env bash
# Cycles and very long chains of links: a cycle that never ends is refused
# at the link that closes it, before any window opens; a chain of hubs on the
# paint box's repaint, longer than events may nest, runs under zelmo-schema
# and as a compiled program alike: its end is dropped with one line on
# standard error, the rest of the picture is drawn and the window still
# closes as usual.
#   cycles_e2e.sh ZELMO_SCHEMA XCLOSE CHAIN_SCHEMA CHAIN_PROGRAM
source "$(dirname "$0")/x11.sh"
tool=$1 xclose=$2 chain=$3 compiled=$4
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/registry.sqlite3"

prelude='[program]
name = "Cycles"

[[element]]
name = "MainForm"
class = "SimpleForm"
Caption = "Zelmo Cycles"

[[element]]
name = "Box"
class = "PaintBoxVCL"
Left = 40
Top = 30
Width = 200
Height = 100
ClearColor = "clSkyBlue"
'

# A hub whose output reaches its own input, on the paint box's repaint.
printf '%s' "$prelude"'
[[element]]
name = "Loop"
class = "Hub"
OutCount = 1

[[link]]
from = "Box.OnRedraw"
to = "Loop.Fire"

[[link]]
from = "Loop.OnEvent[0]"
to = "Loop.Fire"
' >"$work/loop.toml"
code=0
"$tool" run "$work/loop.toml" 2>"$work/loop.err" || code=$?
[[ $code == 2 ]] || fail "exit code $code for a hub linked to itself"
[[ $(cat "$work/loop.err") == "$work/loop.toml:27:1: error: this link closes a cycle that never ends"* ]] ||
  fail "the cycle was reported as: $(cat "$work/loop.err")"
[[ -z $(xdotool search --onlyvisible --name . 2>/dev/null) ]] || fail "a window opened for the cycle"

# Fan fires the long chain first, then the blue rectangle; the chain's
# last hub would draw a red one. A run names the hub it did not reach, a
# compiled program its class.
"$tool" check "$chain" || fail "the chain does not check"
check_chain() {
  local name=$1 said_as=$2
  shift 2
  "$@" 2>"$work/chain.err" &
  pid=$!
  main=$(wait_window "Zelmo Cycles")
  read -r mx my _ _ < <(geometry "$main")
  bx=$((mx + 40)) by=$((my + 30))
  blue_drawn() {
    import -window root "$work/shot.png" &&
      [[ $(pixel "$work/shot.png" $((bx + 30)) $((by + 40))) == 0,0,255 ]]
  }
  eventually blue_drawn || fail "$name: the rectangle after the chain was not drawn"
  [[ $(pixel "$work/shot.png" $((bx + 120)) $((by + 40))) == 166,202,240 ]] ||
    fail "$name: the end of the chain drew: $(pixel "$work/shot.png" $((bx + 120)) $((by + 40)))"
  "$xclose" "$main"
  wait_exit "$pid"
  [[ $exit_code == 0 ]] || fail "$name: exit code $exit_code after closing the window"
  said=$(grep '^zelmo: ' "$work/chain.err" || true)
  [[ $said =~ ^"zelmo: dropped an event to "$said_as": events and pulls nested in one another used up" ]] ||
    fail "$name: standard error said: $(cat "$work/chain.err")"
  (($(grep -c '^zelmo: ' "$work/chain.err") == 1)) || fail "$name: more than one line: $(cat "$work/chain.err")"
}
check_chain run 'H([0-9]+).Fire' "$tool" run "$chain"
((BASH_REMATCH[1] > 1000)) || fail "the chain ended after ${BASH_REMATCH[1]} hubs"
check_chain compiled 'the Fire of a Hub' "$compiled"
echo "ok"
