#!/bin/sh
# check_configure.sh SRC WORK CXX MAKE GENERATOR: configures SRC in fresh
# folders under WORK (benchmarks off, nothing built) and checks what a
# missing octave-cli does: the configure fails and names WITHOUT_OCTAVE;
# with -DWITHOUT_OCTAVE=ON it succeeds, says so in its summary and
# registers no Octave test; the same option with octave-cli present leaves
# Octave out too. With octave-cli present, a root of another Debian release
# that cannot be made stops the configure with one line naming the release
# and the cause, and names WITHOUT_OCTAVE_RELEASES; with that option the
# summary says the other releases are left out and ctest lists none of
# their tests. octave-cli is hidden from CMake by ignoring the folders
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

  # A release whose root cannot be made (the archive has no such suite).
  if configure noroot 0 -DOCTAVE_RELEASES=nosuch -DOCTAVE_ROOTS_CACHE="$work/roots"; then
    fail "configure with a root that cannot be made succeeded"
  fi
  grep -q 'the Debian nosuch root for the Octave tests cannot be made: ' "$work/noroot.log" ||
    fail "noroot: no line naming the release: $(grep -i -m 3 error -A 3 "$work/noroot.log")"
  grep -q 'WITHOUT_OCTAVE_RELEASES=ON' "$work/noroot.log" || fail "noroot: the option is not named"

  # The releases opted out: this machine's Octave alone.
  configure norel 0 -DWITHOUT_OCTAVE_RELEASES=ON || fail "configure with WITHOUT_OCTAVE_RELEASES=ON failed"
  grep -q 'Other Octave releases: left out (WITHOUT_OCTAVE_RELEASES=ON)' "$work/norel.log" ||
    fail "norel: the summary does not say that the other releases are left out"
  (cd "$work/norel" && ctest -N) > "$work/norel.tests"
  grep -q ' octave_tests_mex_openblas$' "$work/norel.tests" || fail "norel: no Octave test registered"
  if grep -Eq ' octave[0-9]+_' "$work/norel.tests"; then
    fail "norel: tests of other Octave releases registered"
  fi
fi
rm -rf "$work"
echo "a missing octave-cli stops the configure unless WITHOUT_OCTAVE=ON, a root that cannot be made unless WITHOUT_OCTAVE_RELEASES=ON; the summary reports each"
