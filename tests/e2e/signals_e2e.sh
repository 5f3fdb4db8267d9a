#!/usr/bin/env bash
# Signals that ask a program to end (SIGTERM, SIGHUP, SIGINT) close it the
# ordinary way, with exit code 0: the test program, and a program whose
# close sequence leaves a trace line, both compiled and run as a schema. A
# signal ignored when the program starts (nohup) stays ignored.
#   signals_e2e.sh ZELMO ZELMO-SCHEMA CLOSING CLOSING-SCHEMA XCLOSE
source "$(dirname "$0")/x11.sh"
zelmo=$1 zelmo_schema=$2 closing=$3 closing_schema=$4 xclose=$5
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
export ZELMO_REGISTRY="$work/registry.sqlite3" ZELMO_TRACE="$work/trace.jsonl"

# start TITLE COMMAND...: starts the program and waits for its windows. A
# script's background job has SIGINT ignored: env puts every signal back.
start() {
  local title=$1
  shift
  rm -f "$ZELMO_TRACE"
  env --default-signal=TERM,HUP,INT "$@" & pid=$!
  wait_window "$title" >/dev/null
  wait_window "Debug" >/dev/null
}
# ended HOW: the program ended with exit code 0.
ended() {
  wait_exit "$pid"
  pid=
  [[ $exit_code == 0 ]] || fail "exit code $exit_code after $1"
}
# The close sequence ran: the main form's OnClose reached the trace element.
closed() { grep -q '"point":"Closed"' "$ZELMO_TRACE" 2>/dev/null; }

for signal in TERM HUP INT; do
  start "Test PaintBoxVCL" "$zelmo"
  kill -s "$signal" "$pid"
  ended "SIG$signal to the test program"

  start "Closing" "$closing"
  kill -s "$signal" "$pid"
  ended "SIG$signal to the compiled program"
  closed || fail "SIG$signal: the compiled program ended without its close sequence"

  start "Closing" "$zelmo_schema" run "$closing_schema"
  kill -s "$signal" "$pid"
  ended "SIG$signal to the schema run"
  closed || fail "SIG$signal: the schema run ended without its close sequence"
done

# Ignored at the start, as nohup leaves SIGHUP: the program goes on, and
# closes when asked to.
rm -f "$ZELMO_TRACE"
(trap '' HUP && exec "$closing") & pid=$!
main=$(wait_window "Closing")
wait_window "Debug" >/dev/null
kill -s HUP "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "an ignored SIGHUP ended the program"
! closed || fail "an ignored SIGHUP ran the close sequence"
"$xclose" "$main"
ended "a close request"
closed || fail "the close request did not run the close sequence"
echo "ok"
