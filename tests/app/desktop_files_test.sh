#!/usr/bin/env bash
# The files a desktop and a distribution read: the desktop entry, the
# AppStream metainfo and the manual pages pass their validators without a
# word, and the scalable icon is the same drawing as the 256-pixel one.
#   desktop_files_test.sh SOURCE-DIR DESKTOP-ICON-DIR
set -euo pipefail
src=$1 icons=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in desktop-file-validate appstreamcli man rsvg-convert compare identify; do
  command -v "$tool" >/dev/null || { echo "no $tool: nothing to check with"; exit 77; }
done

out=$(desktop-file-validate "$src/app/resources/zelmo.desktop" 2>&1) || fail "desktop entry: $out"
[[ -z $out ]] || fail "desktop entry: $out"

metainfo=$src/app/resources/org.zelmo.zelmo.metainfo.xml
out=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || fail "metainfo: $out"
grep -qE '^[EWIP]:' <<<"$out" && fail "metainfo: $out"
grep -q '<launchable type="desktop-id">zelmo.desktop</launchable>' "$metainfo" || fail "metainfo launches no zelmo.desktop"

# As lintian reads them: every warning of groff and man counts.
for page in "$src"/docs/man/*.1; do
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $out ]] || fail "$(basename "$page"): $out"
done

[[ $(identify -format '%w %h %[channels]' "$icons/256.png") == "256 256 srgba" ]] ||
  fail "256.png is $(identify -format '%w %h %[channels]' "$icons/256.png")"
rsvg-convert -w 256 -h 256 "$icons/scalable.svg" -o "$work/svg.png" || fail "scalable.svg does not render"
# Edges are smoothed a little differently; the shapes and colours are the same.
differ=$(compare -metric AE -fuzz 10% "$icons/256.png" "$work/svg.png" null: 2>&1 || true)
[[ $differ =~ ^[0-9]+$ && $differ -le 64 ]] || fail "the SVG and the PNG icon differ in $differ pixels"
echo "desktop entry, metainfo, manual pages and icons are clean"
