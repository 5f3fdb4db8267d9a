#!/usr/bin/env bash
# retry.sh SCRIPT ARG...: runs an end-to-end script up to three times until
# it passes. Only for a script whose check rests on the X server's key
# repeat timing, which a loaded machine can upset; a real fault fails all
# three. A skip (77) is passed on at once.
for attempt in 1 2 3; do
  bash "$@"
  rc=$?
  [[ $rc == 0 || $rc == 77 ]] && exit "$rc"
  echo "retry.sh: attempt $attempt failed with exit code $rc" >&2
done
exit 1
