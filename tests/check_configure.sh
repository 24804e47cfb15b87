#!/bin/sh
# check_configure.sh SRC WORK CXX MAKE GENERATOR: configures SRC in fresh
# folders under WORK (benchmarks off, nothing built) and checks what a
# missing octave-cli does: the configure fails and names WITHOUT_OCTAVE;
# with -DWITHOUT_OCTAVE=ON it succeeds, says so in its summary and
# registers no Octave test; the same option with octave-cli present leaves
# Octave out too. octave-cli is hidden from CMake by ignoring the folders
# it is in (CMAKE_IGNORE_PATH), with the compiler and the build program
# given by their full paths.
set -eu
src=$1
work=$2
cxx=$3
make=$4
generator=$5
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

ignore="/usr/local/bin;/usr/bin;/bin"
if p=$(command -v octave-cli); then
  ignore="$(dirname "$p");$ignore"
fi
# configure DIR HIDE [options]: HIDE 1 hides octave-cli.
configure() {
  dir=$1
  hide=$2
  shift 2
  set -- -S "$src" -B "$work/$dir" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_MAKE_PROGRAM="$make" -DWITH_BENCH=OFF -DDIST_DIR="$work/$dir/dist" "$@"
  if [ "$hide" = 1 ]; then
    set -- "$@" -DCMAKE_IGNORE_PATH="$ignore"
  fi
  cmake "$@" > "$work/$dir.log" 2>&1
}
no_octave_tests() {
  if (cd "$work/$1" && ctest -N) | grep -q ' octave_'; then
    fail "$1: Octave tests registered"
  fi
}
left_out() {
  grep -q 'GNU Octave: left out (WITHOUT_OCTAVE=ON)' "$work/$1.log" ||
    fail "$1: the summary does not say that Octave is left out"
}

# Missing, no option: an error that names the way out.
if configure missing 1; then
  fail "configure without octave-cli succeeded: $(tail -n 3 "$work/missing.log")"
fi
grep -q 'octave-cli not found' "$work/missing.log" || fail "missing: no word of octave-cli"
grep -q 'WITHOUT_OCTAVE=ON' "$work/missing.log" || fail "missing: the option is not named"

# Missing, opted out: configured, said, no Octave test.
configure optout 1 -DWITHOUT_OCTAVE=ON ||
  fail "configure with WITHOUT_OCTAVE=ON failed: $(tail -n 3 "$work/optout.log")"
left_out optout
no_octave_tests optout

# Present, opted out: left out as well; present without the option: used.
if command -v octave-cli >/dev/null; then
  configure present 0 -DWITHOUT_OCTAVE=ON || fail "configure with octave-cli and the option failed"
  left_out present
  no_octave_tests present
fi
rm -rf "$work"
echo "a missing octave-cli stops the configure unless WITHOUT_OCTAVE=ON, which the summary reports"
