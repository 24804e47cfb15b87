#!/bin/sh
# check_examples_broken.sh SRC DIST WORK: run_examples fails, naming the
# line, on copies of SRC's README.md broken on purpose: a printed result
# changed, an example that raises an error, and one that shows a warning.
# Exits 1 otherwise.
set -u
src=${1:?usage: check_examples_broken.sh SRC DIST WORK}
dist=${2:?usage: check_examples_broken.sh SRC DIST WORK}
work=${3:?usage: check_examples_broken.sh SRC DIST WORK}
here=$(cd "$(dirname "$0")" && pwd)
status=0
fail() { echo "FAIL: $*"; status=1; }

# broken NAME WANT SED: a root whose README.md is SRC's changed by SED, with
# SRC's dist/*.m beside it; run_examples on it must fail and print WANT.
broken() {
  r=$work/$1
  rm -rf "$r"
  mkdir -p "$r/dist"
  cp -r "$src"/dist/*.m "$src/dist/private" "$r/dist/"
  sed "$3" "$src/README.md" > "$r/README.md"
  if cmp -s "$r/README.md" "$src/README.md"; then
    fail "$1: the edit changed nothing"
    return
  fi
  if octave-cli --norc --quiet --no-history --eval \
       "addpath('$here', '$here/../shared'); run_examples('mex', '$dist', '$r')" > "$r.txt" 2>&1; then
    cat "$r.txt"
    fail "$1: run_examples passed"
  elif grep -q "$2" "$r.txt"; then
    echo "ok:   $1: $(grep -m 1 "$2" "$r.txt")"
  else
    cat "$r.txt"
    fail "$1: no line saying '$2'"
  fi
}
broken changed_result 'README.md line [0-9]*: Y is not \[1; 4; 3; 11\]' \
  's/% \[1; 4; 3; 10\]/% [1; 4; 3; 11]/'
broken raises 'README.md line [0-9]* raised' \
  's/^Y = tarvel(XAX1, C, x) /Y = tarvel(XAX1, C) /'
broken warns 'README.md line [0-9]* warned: shown' \
  's/^\(Y = tarvel(XAX1, C, x) .*\)$/\1\nwarning('"'"'demo:shown'"'"', '"'"'shown'"'"');/'
exit $status
