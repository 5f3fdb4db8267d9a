#!/usr/bin/env bash
# Trace lines of the real program: with ZELMO_TRACE naming a file, every
# record of a trace element is one JSON line, as a JSON parser reads it; a
# named pipe that nobody reads, or whose reader goes away, stops nothing.
#   trace_e2e.sh ZELMO XCLOSE ZELMO-SCHEMA SCHEMA
source "$(dirname "$0")/x11.sh"
zelmo=$1 xclose=$2 zelmo_schema=$3 schema=$4
work=$(mktemp -d)
pid=""
trap '[[ -n $pid ]] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
read -r sw sh < <(screen_size)

# traced COMMAND...: runs the test program, enters and leaves its paint box
# three times, closes it; the lines are in $work/trace.jsonl.
traced() {
  export ZELMO_REGISTRY="$work/registry-$RANDOM.sqlite3"
  xdotool mousemove $((sw - 5)) $((sh - 5))  # no entry at the start
  "$@" 2>"${said:-/dev/stderr}" & pid=$!
  local main x y
  main=$(wait_window "Test PaintBoxVCL")
  wait_window "Debug" >/dev/null
  read -r x y _ _ < <(geometry "$main")
  sleep 0.3
  for _ in 1 2 3; do
    xdotool mousemove $((x + 185)) $((y + 130)); sleep 0.2
    xdotool mousemove $((sw - 5)) $((sh - 5)); sleep 0.2
  done
  "$xclose" "$main"
  wait_exit "$pid"
  pid=""
  [[ $exit_code == 0 ]] || fail "exit code $exit_code"
}

# The lines as "row count kind value", one per line, or a parse error.
summary() {
  python3 -c '
import json, re, sys
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    assert set(r) == {"time", "point", "row", "count", "kind", "value"}, r
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d", r["time"]), r["time"]
    print(r["row"], r["point"], r["count"], r["kind"], r["value"])
' "$1"
}

expected=""
for n in 1 2 3; do
  expected+="1 WEPoint $((2 * n - 1)) NULL NULL"$'\n'"1 WEPoint $((2 * n)) NULL NULL"$'\n'
  expected+="3 WEPoint $((2 * n - 1)) NULL NULL"$'\n'"3 WEPoint $((2 * n)) NULL NULL"$'\n'
done

ZELMO_TRACE="$work/trace.jsonl" traced "$zelmo"
[[ $(wc -l <"$work/trace.jsonl") == 12 ]] || fail "$(wc -l <"$work/trace.jsonl") lines, not 12"
got=$(summary "$work/trace.jsonl") || fail "not JSON lines: $(head -c 300 "$work/trace.jsonl")"
[[ "$got"$'\n' == "$expected" ]] || fail "the lines say: $got"
[[ $(stat -c %a "$work/trace.jsonl") == 600 ]] || fail "the file is not owner-only"

# The same through zelmo-schema run --trace, appended to what is there.
unset ZELMO_TRACE
traced "$zelmo_schema" run --trace "$work/trace.jsonl" "$schema"
[[ $(wc -l <"$work/trace.jsonl") == 24 ]] || fail "$(wc -l <"$work/trace.jsonl") lines after the second run"
got=$(summary "$work/trace.jsonl" | tail -n 12)
[[ "$got"$'\n' == "$expected" ]] || fail "the schema run's lines say: $got"
# A named pipe that nobody reads is not waited for: the windows open, and
# one line says why there are no lines.
mkfifo "$work/pipe"
said="$work/said" traced "$zelmo_schema" run --trace "$work/pipe" "$schema"
grep -qx "zelmo: cannot write traces to $work/pipe: No reader on the pipe" "$work/said" ||
  fail "a pipe without a reader: $(cat "$work/said")"

# A reader that takes one line and goes away ends nothing.
head -n 1 "$work/pipe" >"$work/first" & reader=$!
said="$work/said" traced "$zelmo_schema" run --trace "$work/pipe" "$schema"
wait $reader
summary "$work/first" >/dev/null || fail "the reader got: $(cat "$work/first")"
grep -qx "zelmo: cannot write traces to $work/pipe: Broken pipe" "$work/said" ||
  fail "a reader that went away: $(cat "$work/said")"
echo "ok"
