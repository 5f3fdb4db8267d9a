#!/usr/bin/env bash
# zelmo-schema run under a real X server: a bad schema is reported at its
# place and starts nothing (no window, no settings store); /ih shows only
# the information box.
#   schema_errors_e2e.sh ZELMO_SCHEMA SCHEMA
source "$(dirname "$0")/x11.sh"
tool=$1 schema=$2
work=$(mktemp -d)
pid='' watcher=''
trap 'kill $pid $watcher 2>/dev/null || true; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/info.sqlite3"

# Every window made on the display, as the root window's children.
xev -root -event substructure >"$work/created.log" 2>/dev/null &
watcher=$!
creations() { grep -c CreateNotify "$work/created.log" || true; }

# /ih: the information box alone, dismissed with a key press. The watcher
# hears of its windows, so it is listening before the bad schemas are run.
"$tool" run "$schema" /ih &
pid=$!
box=$(wait_window "Zelmo Info")
windows=$(xdotool search --onlyvisible --name . | wc -l)
[[ $windows == 1 ]] || fail "$windows windows with /ih"
xdotool windowfocus --sync "$box" key Return
wait_exit "$pid"
[[ $exit_code == 0 ]] || fail "exit code $exit_code after the information box"
heard() { grep -q 'Notify event' "$work/created.log"; }
eventually heard || fail "the watcher heard of no window"
before=$(creations)
export ZELMO_REGISTRY="$work/registry.sqlite3"

# Schemas that are wrong in their values, their links and their TOML, each
# with the first error it must report.
prelude='[program]
name = "Broken"

[[element]]
name = "MainForm"
class = "SimpleForm"
Caption = "Zelmo Broken"
'
declare -A text first
text[value]=$prelude$'Width = "wide"\n'
first[value]='8:9: error: Width must be an integer'
text[link]=$prelude$'\n[[link]]\nfrom = "MainForm.OnShine"\nto = "MainForm.OnClose"\n'
first[link]='10:8: error: "MainForm" (SimpleForm) has no output event or data input "OnShine"'
text[toml]=$prelude$'Hint = "unfinished\n'
first[toml]='8:19: error: '
for name in value link toml; do
  file="$work/$name.toml"
  printf %s "${text[$name]}" >"$file"
  code=0
  "$tool" run "$file" >"$work/out.txt" 2>"$work/err.txt" || code=$?
  [[ $code == 2 ]] || fail "$name: exit code $code for a bad schema"
  report=$(head -n 1 "$work/err.txt")
  [[ $report == "$file:${first[$name]}"* ]] || fail "$name: reported '$report'"
  [[ -s $work/out.txt ]] && fail "$name: wrote to standard output: $(cat "$work/out.txt")"
  [[ -z $(xdotool search --onlyvisible --name . 2>/dev/null) ]] || fail "$name: a window is open"
  [[ -e $ZELMO_REGISTRY ]] && fail "$name: the settings store was created"
done
# A schema's control characters, and those of its file's name, come out
# escaped: no escape sequence reaches the terminal, no forged line starts.
odd="$work/odd"$'\e[31m\n'"x.toml"
shown="$work/odd\\x1b[31m\\nx.toml"
{
  printf '%s[[element]]\nname = "H\\u001B[2J\\nforged:1:1: error: x"\nclass = "Hub"\n' "$prelude"
  for n in $(seq 60); do echo "P$n = 1"; done
} >"$odd"
code=0
"$tool" check "$odd" 2>"$work/err.txt" || code=$?
[[ $code == 2 ]] || fail "control characters: exit code $code"
grep -q $'\e' "$work/err.txt" && fail "control characters: an escape character reached the output"
(($(wc -l <"$work/err.txt") == 51)) || fail "control characters: $(wc -l <"$work/err.txt") lines"
report=$(head -n 1 "$work/err.txt")
expected="$shown:9:8: error: the element name \"H\\x1b[2J\\nforged:1:1: error: x\" is not an identifier"
[[ $report == "$expected"* ]] || fail "control characters: reported '$report'"
[[ $(tail -n 1 "$work/err.txt") == "$shown: 11 more errors not shown" ]] ||
  fail "control characters: last line '$(tail -n 1 "$work/err.txt")'"

sleep 0.5  # time for the watcher to hear of a window, if one was made
(($(creations) == before)) || fail "a bad schema made $(($(creations) - before)) windows"
echo "ok"
