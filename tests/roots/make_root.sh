#!/bin/sh
# make_root.sh CACHE SUITE...: prints "SUITE PATH", a line for each SUITE,
# where PATH is a root file system of the Debian release SUITE with its
# Octave, its compiler and its BLAS and LAPACK libraries, for running the
# Octave tests on that Octave. The root is made once with mmdebstrap from
# the Debian archive that this machine's apt sources name, and kept in CACHE
# under a name made of the suite and a hash of what it was made from, so
# that a later run reuses it and a change of the package list makes a new
# one. A root is only ever made under a temporary name and renamed when
# complete, and one maker at a time works on one name. Several suites are
# made at the same time. Where a root cannot be made, prints one line
# naming the suite and the cause, and exits 1. Needs root.
set -u
cache=${1:?usage: make_root.sh CACHE SUITE...}
suite=${2:?usage: make_root.sh CACHE SUITE...}
if [ $# -gt 2 ]; then
  shift
  tmp=$(mktemp -d)
  for s; do "$0" "$cache" "$s" > "$tmp/$s.out" 2> "$tmp/$s.err" & done
  wait
  status=0
  for s; do
    cat "$tmp/$s.out"
    [ -s "$tmp/$s.out" ] || { cat "$tmp/$s.err" >&2; status=1; }
  done
  rm -rf "$tmp"
  exit $status
fi

# What the tests run in the root: Octave with its development files (named
# octave-dev from Debian 13 on), the compiler and make that mkoctfile and
# pkg install use, and the BLAS and LAPACK libraries the tests choose from.
packages="octave octave-dev g++ make libopenblas0-pthread libopenblas0-openmp libblas3 liblapack3"
# Testing's Release file may have expired; a root made from it is still
# what the archive serves.
aptopt='Acquire::Check-Valid-Until "false"'

fail() {
  echo "the Debian $suite root for the Octave tests cannot be made: $*" >&2
  exit 1
}
[ "$(id -u)" = 0 ] || fail "making and entering it needs root (or configure with -DWITHOUT_OCTAVE_RELEASES=ON)"
command -v mmdebstrap > /dev/null || fail "mmdebstrap is missing (Debian package mmdebstrap)"

# The archive of this machine's own release, as apt knows it.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(apt-get indextargets --format '$(SITE) $(CODENAME) $(COMPONENT)' 2> /dev/null |
         awk -v c="$codename" '$2 == c && $3 == "main" { print $1; exit }')
[ -n "$mirror" ] || fail "no Debian archive for '$codename' in this machine's apt sources"

key=$(printf '%s\n' "$suite" "$mirror" "$packages" "$aptopt" | sha256sum | cut -c1-12)
dir=$cache/$suite-$key
mkdir -p "$cache" || fail "cannot make $cache"
exec 9> "$dir.lock" || fail "cannot write $dir.lock"
flock 9
if [ ! -x "$dir/usr/bin/octave-cli" ]; then
  rm -rf "$dir.new" "$dir"
  log=$dir.log
  if ! mmdebstrap --variant=apt --aptopt="$aptopt" \
         --include="$(echo $packages | tr ' ' ',')" \
         "$suite" "$dir.new" "$mirror" > "$log" 2>&1; then
    rm -rf "$dir.new"
    cause=$(grep -E '^(E:|W:.*(not|fail|refus|expired))' "$log" | head -n 1)
    fail "mmdebstrap from $mirror failed: ${cause:-$(tail -n 1 "$log")} (all of it in $log)"
  fi
  [ -x "$dir.new/usr/bin/octave-cli" ] || fail "mmdebstrap made a root without octave-cli ($log)"
  mv "$dir.new" "$dir" || fail "cannot rename $dir.new"
  # Roots of this suite made from another list are not used again.
  for old in "$cache/$suite"-*; do
    case $old in "$dir"*|*.lock) ;; *) rm -rf "$old" ;; esac
  done
fi
echo "$suite $dir"
