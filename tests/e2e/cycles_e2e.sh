#!/usr/bin/env bash
# Cycles and very long chains of links under zelmo-schema: a cycle that never
# ends is refused at the link that closes it, before any window opens; a
# chain of 70,000 hubs on the paint box's repaint runs, its end beyond the
# dispatcher's depth is dropped with one line on standard error, the rest of
# the picture is drawn and the window still closes as usual.
#   cycles_e2e.sh ZELMO_SCHEMA XCLOSE
source "$(dirname "$0")/x11.sh"
tool=$1 xclose=$2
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
# last hub would draw a red one.
python3 - "$prelude" >"$work/chain.toml" <<'EOF'
import sys
hubs = 70000
out = [sys.argv[1]]
def element(name, cls, *props):
    out.append('[[element]]\nname = "%s"\nclass = "%s"\n%s' % (name, cls, "".join(p + "\n" for p in props)))
def link(a, b):
    out.append('[[link]]\nfrom = "%s"\nto = "%s"\n' % (a, b))
element("Fan", "Hub")
for colour, at in (("Blue", "0x0014000A"), ("Red", "0x00140064")):
    element(colour, "Img_Rectangle", "Point1 = " + at, "Point2 = 0x00280028", "Point2AsOffset = true",
            'BgColor = "cl%s"' % colour, 'Color = "cl%s"' % colour)
for i in range(hubs):
    element("H%d" % i, "Hub", "OutCount = 1")
link("Box.OnRedraw", "Fan.Fire")
link("Fan.OnEvent[0]", "H0.Fire")
link("Fan.OnEvent[1]", "Blue.Draw")
for i in range(hubs - 1):
    link("H%d.OnEvent[0]" % i, "H%d.Fire" % (i + 1))
link("H%d.OnEvent[0]" % (hubs - 1), "Red.Draw")
for colour in ("Blue", "Red"):
    link(colour + ".Bitmap", "Box.Bitmap")
print("\n".join(out))
EOF
"$tool" check "$work/chain.toml" || fail "the chain does not check"

"$tool" run "$work/chain.toml" 2>"$work/chain.err" &
pid=$!
main=$(wait_window "Zelmo Cycles")
read -r mx my _ _ < <(geometry "$main")
bx=$((mx + 40)) by=$((my + 30))
blue_drawn() {
  import -window root "$work/shot.png" &&
    [[ $(pixel "$work/shot.png" $((bx + 30)) $((by + 40))) == 0,0,255 ]]
}
eventually blue_drawn || fail "the rectangle after the chain was not drawn"
[[ $(pixel "$work/shot.png" $((bx + 120)) $((by + 40))) == 166,202,240 ]] ||
  fail "the end of the chain drew: $(pixel "$work/shot.png" $((bx + 120)) $((by + 40)))"
"$xclose" "$main"
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after closing the window"
said=$(grep '^zelmo: ' "$work/chain.err" || true)
[[ $said =~ ^"zelmo: dropped an event to H"([0-9]+)".Fire: events and pulls nested in one another used up" ]] ||
  fail "standard error said: $(cat "$work/chain.err")"
((BASH_REMATCH[1] > 1000)) || fail "the chain ended after ${BASH_REMATCH[1]} hubs"
(($(grep -c '^zelmo: ' "$work/chain.err") == 1)) || fail "more than one line: $(cat "$work/chain.err")"
echo "ok"
