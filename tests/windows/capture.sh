#!/bin/sh
# capture.sh OUT PROGRAM ARGS...: runs the case runner, its output into OUT
# (removed first, so that no stale table is ever compared).
out=$1
shift
mkdir -p "$(dirname "$out")" && rm -f "$out" || exit 1
"$@" > "$out.tmp"
rc=$?
if [ $rc -ne 0 ]; then
  echo "FAIL: $* exited with status $rc"
  exit 1
fi
mv "$out.tmp" "$out"
echo "$(wc -l < "$out") cases written to $out"
