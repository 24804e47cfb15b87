#!/bin/sh
# check_mex.sh DIST_DIR: how the GNU Octave plug-ins tarvel.mex and
# kemrin.mex are linked. Each must export, at version MEX, exactly what a
# one-line mexFunction built with plain mkoctfile --mex on the same Octave
# exports (mexFunction, and from Octave 10 on the marker that Octave's loader
# requires), import the host operations and the BLAS and LAPACK routines it
# calls by plain name
# (so that they bind to Octave's own libraries), define no such routine
# itself, name the host's BLAS and LAPACK as needed, have no run path, and
# be stripped and under 1 MB. Prints one line per check; exits 1 if any
# check fails.
dist=${1:?usage: check_mex.sh DIST_DIR}
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ok() { echo "ok:   $file: $*"; }
fail() { echo "FAIL: $file: $*"; status=1; }

# check FILE "routines it calls" "host operations it must import" "NEEDED libraries"
check() {
  file=$(basename "$1")
  path=$1 routines=$2 host=$3 libs=$4
  if ! readelf -h "$path" 2>/dev/null | grep -q 'Type:.*DYN'; then
    fail "missing or not a shared object"
    return
  fi

  syms=$(dynsyms "$path")
  defs=$(defined "$syms")
  if [ "$defs" = "$want" ]; then
    ok "exports $want, as the reference does"
  else
    fail "exports '$defs', expected '$want' (the reference exports '$ref')"
  fi

  und=$(echo "$syms" | awk '$1 == "UND" { print $2 }')
  e=0
  for s in $host $routines; do
    echo "$und" | grep -qx "$s" || { fail "does not import $s by plain name"; e=1; }
  done
  [ $e = 0 ] && ok "imports $host $routines by plain name"

  # Every import is a host operation, one of the routines, a versioned
  # run-time symbol or a weak tool-chain housekeeping symbol.
  pattern=$(echo "$routines" | sed 's/ /|/g')
  bad=$(echo "$und" | grep -Ev "^(mx|mex)[A-Za-z0-9_]*\$|^($pattern)\$|@(GLIBC|GLIBCXX|CXXABI|GCC)_" |
        grep -Ev '^(__gmon_start__|_ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable)$' |
        grep -v '^$' | tr '\n' ' ')
  if [ -z "$bad" ]; then
    ok "imports nothing but host operations, its routines and the run-time"
  else
    fail "imports $bad"
  fi

  # Stripped: no symbol table, so no BLAS routine hides in it either.
  if readelf -S "$path" | grep -q '\.symtab'; then
    fail "is not stripped"
  else
    ok "stripped"
  fi
  size=$(wc -c < "$path")
  if [ "$size" -lt 1048576 ]; then
    ok "$size bytes"
  else
    fail "$size bytes, 1 MB or more"
  fi

  needed=$(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
  e=0
  for l in $libs; do
    echo " $needed" | grep -q " $l" || { fail "does not need $l (NEEDED $needed)"; e=1; }
  done
  if echo "$needed" | grep -Eq 'openblas|blas64|lapack64'; then
    fail "needs a private BLAS: $needed"
  elif [ $e = 0 ]; then
    ok "NEEDED $needed"
  fi
  if readelf -d "$path" | grep -Eq '\((RPATH|RUNPATH)\)'; then
    fail "has a run path"
  else
    ok "no RPATH or RUNPATH"
  fi
}

# Dynamic symbols of FILE as "NDX NAME", the name with its version if any.
dynsyms() {
  readelf -W --dyn-syms "$1" | awk '$1 ~ /^[0-9]+:$/ && NF >= 8 { print $7, $8 }'
}
# The names that dynsyms output defines, sorted, on one line.
defined() { echo $(echo "$1" | awk '$1 != "UND" { print $2 }' | LC_ALL=C sort); }

# The reference: what plain mkoctfile --mex exports from a one-line
# mexFunction. Ours must export each of these names at version MEX, and the
# version's own symbol MEX, and nothing else.
printf '%s\n' '#include "mex.h"' \
  'void mexFunction (int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])' \
  '{ (void) nlhs; (void) plhs; (void) nrhs; (void) prhs; }' > "$tmp/one.c"
if ! (cd "$tmp" && mkoctfile --mex -o one.mex one.c > build.log 2>&1); then
  file=reference
  fail "mkoctfile --mex cannot build the reference: $(head -n 1 "$tmp/build.log")"
  exit 1
fi
ref=$(defined "$(dynsyms "$tmp/one.mex")")
want=$(echo $( (echo MEX; for s in $ref; do echo "${s%%@*}@@MEX"; done) | LC_ALL=C sort))

ops="mxGetPr mxGetNumberOfDimensions mxGetDimensions mxCreateDoubleMatrix mxIsDouble mxIsComplex mxIsSparse mxDestroyArray mexPrintf"
check "$dist/tarvel.mex" "dcopy_ dgemm_ daxpy_" "$ops" "libblas.so"
check "$dist/kemrin.mex" "dcopy_ dgemv_ dgesv_" "$ops" "liblapack.so libblas.so"
exit $status
