#!/usr/bin/env bash
# The measurements behind the BLAS thread rule (docs/octave-blas.md):
#   bench/threads.sh BENCH_NATIVE OUT_CSV [ROOT [COMMIT]]
# runs octave/bench_threads.m on the benchmark's cases (the operands that
# BENCH_NATIVE writes) in this machine's Octave, or in ROOT, the root file
# system of another Debian release (tests/roots), with the plug-ins of this
# tree as variant b and those of COMMIT (default: this tree again, which
# shows the noise) as variant a, both built there by make.m. Appends to
# OUT_CSV; the work files go to OUT_CSV.work/.
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath "$2")
root=${3:-}
commit=${4:-}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$out.work
rm -rf "$work"
mkdir -p "$work/data"
octave=(octave-cli --norc --quiet --no-history)
if [ -n "$root" ]; then
  octave=(sh "$src/tests/roots/in_root.sh" "$root" "$src" "$work" "$(dirname "$out")" --
          "${octave[@]}")
fi
a=$src
if [ -n "$commit" ]; then
  a=$work/src-$commit
  mkdir -p "$a"
  git -C "$src" archive "$commit" | tar -x -C "$a"
fi
"$exe" data "$work/data"
# Each make.m runs in its own tree: Octave takes a make.m in the current
# folder before one on the path.
"${octave[@]}" --eval "cd('$src'); make('$work/b')" > "$work/make.log" 2>&1
"${octave[@]}" --eval "cd('$a'); make('$work/a')" >> "$work/make.log" 2>&1
{ uptime; } >> "$work/load.txt"
env -u OPENBLAS_NUM_THREADS -u OMP_NUM_THREADS "${octave[@]}" \
  "$src/bench/octave/bench_threads.m" "$src" "$work/data" "$work/w" "$out" \
  "$work/a" "$work/b"
{ uptime; } >> "$work/load.txt"
rm -rf "$work/data"
