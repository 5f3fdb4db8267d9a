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
# ---- Configuring and building, in a tree of its own, with cmake played by
# a stand-in that notes its calls, whether a cache was there when it
# configured, and makes a Ninja build directory.
tree=$work/tree
mkdir -p "$tree/build/app" "$tree/build/CMakeFiles"
cp "$dev" "$tree/dev"
touch -d '1 hour ago' "$tree/CMakePresets.json"
cat >"$shims/cmake" <<SHIM
#!/bin/sh
echo "cmake \$*" >>"$work/cmake.calls"
if [ "\$1" = --preset ]; then
  [ ! -e build/CMakeCache.txt ] || echo "a cache was there" >>"$work/cmake.calls"
  echo "CMAKE_GENERATOR:INTERNAL=Ninja" >build/CMakeCache.txt
  : >build/build.ninja
fi
SHIM
chmod +x "$shims/cmake"
printf '#!/bin/sh\nprintf "[%%s]" "$@"\n' >"$tree/build/app/zelmo"
chmod +x "$tree/build/app/zelmo"
# An argument a command does not take is named, also exit code 2, before
# anything is installed or built (in the tree, through the stand-ins, so
# that a fault builds nothing for real).
while IFS='|' read -r args said; do
  run bad-argument with_shims env ZELMO_NO_INSTALL=1 "$tree/dev" $args
  [[ $code == 2 && $err == "dev: $said"* && $(wc -l <<<"$err") == 1 ]] || fail "./dev $args: exit code $code: $err"
done <<'CASES'
build --fast|build: unknown argument '--fast'
format --fix|format: unknown argument '--fix'
packages extra|packages: takes no argument
bench extra|bench: takes no argument
fuzz 0|fuzz: SECONDS must be a whole number above 0, not '0'
fuzz ten|fuzz: SECONDS must be a whole number above 0, not 'ten'
CASES

# With a display, run builds the program alone and starts it with the
# arguments unchanged.
dev_run() { with_shims env ZELMO_NO_INSTALL=1 DISPLAY=:99 "$tree/dev" run /ih 'two words' ''; }

echo "CMAKE_GENERATOR:INTERNAL=Unix Makefiles" >"$tree/build/CMakeCache.txt"
rm -f "$work/cmake.calls"
run other-generator dev_run
[[ $code == 0 ]] || fail "a Makefiles build directory: exit code $code: $err"
grep -qx "dev: build was configured for Unix Makefiles; configuring it again for Ninja" <<<"$err" ||
  fail "a Makefiles build directory is not named: $err"
[[ $(cat "$work/cmake.calls") == "cmake --preset default"$'\n'"cmake --build --preset default -j "*" --target zelmo" ]] ||
  fail "a Makefiles build directory: $(cat "$work/cmake.calls")"
[[ ! -e $tree/build/CMakeFiles ]] || fail "the Makefiles configuration's files are left"
[[ $out == "[/ih][two words][]" ]] || fail "the program got: $out"

# Configured already: built, not configured again.
rm -f "$work/cmake.calls"
run configured dev_run
[[ $code == 0 && $(cat "$work/cmake.calls") == "cmake --build --preset default -j "*" --target zelmo" ]] ||
  fail "a configured build directory: $code $(cat "$work/cmake.calls")"
grep -q 'configuring it again' <<<"$err" && fail "a Ninja build directory is configured again: $err"

# ---- The tests' display: a private one also when there is a display, the
# current one only on request. Xvfb and ctest are stand-ins: the server
# says display 42, ctest shows what it was given.
cat >"$shims/Xvfb" <<'SHIM'
#!/bin/sh
echo 42 >&3
exec sleep 60
SHIM
cat >"$shims/ctest" <<'SHIM'
#!/bin/sh
echo "DISPLAY=$DISPLAY WAYLAND_DISPLAY=${WAYLAND_DISPLAY-unset} $*"
SHIM
chmod +x "$shims/Xvfb" "$shims/ctest"
dev_test() { with_shims env ZELMO_NO_INSTALL=1 DISPLAY=:99 WAYLAND_DISPLAY=wayland-0 "$@" "$tree/dev" test -L e2e; }

run private dev_test env -u ZELMO_TEST_DISPLAY
[[ $code == 0 && $out == "DISPLAY=:42 WAYLAND_DISPLAY=unset --preset default -j "*" -L e2e" ]] ||
  fail "the tests do not get a private display: $code $out $err"
grep -qx "dev: tests on a private virtual display (:42)" <<<"$err" || fail "the private display is not named: $err"

run current dev_test env ZELMO_TEST_DISPLAY=current
[[ $code == 0 && $out == "DISPLAY=:99 WAYLAND_DISPLAY=wayland-0 --preset default -j "*" -L e2e" ]] ||
  fail "ZELMO_TEST_DISPLAY=current: $code $out $err"

run misspelt dev_test env ZELMO_TEST_DISPLAY=yes
[[ $code == 1 && -z $out && $err == *"ZELMO_TEST_DISPLAY is 'current' or unset, not 'yes'"* ]] ||
  fail "ZELMO_TEST_DISPLAY=yes: $code $out $err"

echo "usage, unknown commands, the package step, the build directory and the tests' display behave"
