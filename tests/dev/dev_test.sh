#!/usr/bin/env bash
# ./dev's own behaviour that needs no build: the usage, unknown commands and
# the package step, with dpkg-query and apt-get played by small stand-ins.
#   dev_test.sh DEV
set -euo pipefail
dev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# run NAME COMMAND...: runs it, keeping its exit code, output and error.
run() {
  local name=$1; shift
  code=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || code=$?
  out=$(cat "$work/$name.out") err=$(cat "$work/$name.err")
}

# ---- Usage
for args in "" help --help; do
  run usage "$dev" $args
  [[ $code == 0 ]] || fail "./dev $args: exit code $code"
  [[ $out == usage:* && $out == *"test [--sanitize|--clang]"* ]] || fail "./dev $args prints: $out"
  grep -q 'set -' <<<"$out" && fail "./dev $args prints a script line: $out"
done
run unknown "$dev" frobnicate
[[ $code == 2 ]] || fail "unknown command: exit code $code"
[[ $err == "dev: unknown command 'frobnicate'"* ]] || fail "unknown command: $err"

# ---- The package step
# The stand-ins: every package is missing; apt-get behaves as APT_MODE says
# and notes each call in $work/apt.calls.
shims=$work/shims
mkdir -p "$shims"
cat >"$shims/dpkg-query" <<'SHIM'
#!/bin/sh
echo "unknown ok not-installed"
SHIM
cat >"$shims/apt-get" <<SHIM
#!/bin/sh
echo "\$*" >>"$work/apt.calls"
case "\$APT_MODE:\$*" in
  offline:*update*)
    echo "Err:1 http://deb.example bookworm InRelease"
    echo "  Temporary failure resolving 'deb.example'"
    echo "W: Failed to fetch http://deb.example/dists/bookworm/InRelease  Temporary failure resolving 'deb.example'"
    exit 0 ;;
  offline:*|unknown:*install*) echo "E: Unable to locate package cmake"; exit 100 ;;
  *) exit 0 ;;
esac
SHIM
cat >"$shims/id" <<'SHIM'
#!/bin/sh
echo 0
SHIM
chmod +x "$shims"/*

with_shims() { env -u ZELMO_NO_INSTALL PATH="$shims:$PATH" TMPDIR="$work" "$@"; }

rm -f "$work/apt.calls"
run offline with_shims env APT_MODE=offline "$dev" packages
[[ $code == 1 ]] || fail "unreachable sources: exit code $code"
[[ $err == *"the package sources cannot be reached"* ]] || fail "unreachable sources: $err"
log=$(grep -o "log: [^)]*" <<<"$err" | cut -c6-)
[[ $log == "$work"/zelmo-apt.* && -f $log ]] || fail "the log is not a private file: '$log'"
grep -q 'Temporary failure resolving' "$log" || fail "the log lacks apt-get's words"

run unknown-package with_shims env APT_MODE=unknown "$dev" packages
[[ $code == 1 && $err == *"the package sources have no package cmake"* ]] || fail "unknown package: $code $err"

logs() { find "$work" -maxdepth 1 -name 'zelmo-apt.*' | sort; }
before=$(logs)
run installs with_shims env APT_MODE=ok "$dev" packages
[[ $code == 0 && $err == "dev: installing cmake "* ]] || fail "install: $code $err"
[[ $(logs) == "$before" ]] || fail "a log is left after an install"

rm -f "$work/apt.calls"
run no-install with_shims env ZELMO_NO_INSTALL=1 "$dev" packages
[[ $code == 0 ]] || fail "ZELMO_NO_INSTALL=1: exit code $code"
[[ $(wc -l <<<"$err") == 1 && $err == "dev: ZELMO_NO_INSTALL=1: "*"missing Debian packages: cmake "* ]] ||
  fail "ZELMO_NO_INSTALL=1: $err"
[[ ! -e $work/apt.calls ]] || fail "ZELMO_NO_INSTALL=1 ran apt-get: $(cat "$work/apt.calls")"

# Without dpkg and apt: only the tools ./dev itself uses.
bare=$work/bare
mkdir -p "$bare"
for tool in bash env sed grep mktemp sort tr rm cat dirname nproc id head printf; do
  path=$(command -v "$tool") && [[ $path == /* ]] && ln -s "$path" "$bare/$tool"
done
run no-apt env -u ZELMO_NO_INSTALL PATH="$bare" "$dev" packages
[[ $code == 0 ]] || fail "no dpkg/apt: exit code $code: $err"
[[ $(wc -l <<<"$err") == 1 && $err == "dev: no dpkg/apt-get here: "*"(Debian's names) cmake "* ]] ||
  fail "no dpkg/apt: $err"
echo "usage, unknown commands and the package step behave"
