#!/bin/sh
# check_make_nothreads.sh SRC WORK: make(outdir, name, src, ..., '-nothreads')
# builds each plug-in of mex/sources.txt without its control of the BLAS
# threads: beside the same plug-in built by make(outdir, name, src, ...),
# which looks up openblas_set_num_threads and registers the pool's end
# with mexAtExit, the one built with -nothreads does neither. Exits 1 on
# any difference.
set -u
src=${1:?usage: check_make_nothreads.sh SRC WORK}
work=${2:?usage: check_make_nothreads.sh SRC WORK}
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
# has FILE: 1 where the plug-in names both, 0 where it names neither.
has() {
  a=$(grep -c openblas_set_num_threads "$1")
  b=$(nm -D --undefined-only "$1" | grep -cw mexAtExit)
  [ "$a" -gt 0 ] && [ "$b" -gt 0 ] && { echo 1; return; }
  [ "$a" -eq 0 ] && [ "$b" -eq 0 ] && { echo 0; return; }
  echo "mixed"
}
grep -v '^#' "$src/mex/sources.txt" | while read -r name sources; do
  [ -n "$name" ] || continue
  list=$(echo "$sources" | sed "s/octave://g; s/\([^ ]*\)/'\1'/g; s/ /, /g")
  for form in own free; do
    flag=
    [ $form = free ] && flag=", '-nothreads'"
    octave-cli --norc --quiet --no-history \
      --eval "addpath('$src'); make('$work/$form', '$name', $list$flag)" > "$name-$form.log" 2>&1 ||
      { cat "$name-$form.log"; echo "FAIL: $name ($form) was not built"; exit 1; }
  done
  own=$(has "own/$name.mex")
  free=$(has "free/$name.mex")
  [ "$own" = 1 ] || { echo "FAIL: $name built by make names the thread control: $own, not 1"; exit 1; }
  [ "$free" = 0 ] || { echo "FAIL: $name built with -nothreads names the thread control: $free, not 0"; exit 1; }
  echo "$name: the thread control in make's build, none with -nothreads"
done
