#!/bin/sh
# check_mex.sh DIST_DIR: how the GNU Octave plug-ins tarvel.mex and
# kemrin.mex are linked. Each must export mexFunction alone, carry its own
# copy of the BLAS and LAPACK routines it calls (defined locally, not
# imported, so that Octave's 32-bit BLAS of the same names cannot bind to
# them), import the host operations by plain name, name no BLAS library as
# needed and have no run path. Prints one line per check; exits 1 if any
# check fails.
dist=${1:?usage: check_mex.sh DIST_DIR}
status=0
ok() { echo "ok:   $file: $*"; }
fail() { echo "FAIL: $file: $*"; status=1; }

# check FILE "routines it calls" "host operations it must import"
check() {
  file=$(basename "$1")
  path=$1 routines=$2 host=$3
  if ! readelf -h "$path" 2>/dev/null | grep -q 'Type:.*DYN'; then
    fail "missing or not a shared object"
    return
  fi

  # Dynamic symbols as "NDX NAME", the name with its version if any.
  syms=$(readelf -W --dyn-syms "$path" |
         awk '$1 ~ /^[0-9]+:$/ && NF >= 8 { print $7, $8 }')
  defs=$(echo "$syms" | awk '$1 != "UND" { print $2 }' | sort | tr '\n' ' ')
  if [ "$defs" = "MEX mexFunction@@MEX " ]; then
    ok "exports mexFunction@@MEX alone"
  else
    fail "exports '$defs', expected 'MEX mexFunction@@MEX'"
  fi

  und=$(echo "$syms" | awk '$1 == "UND" { print $2 }')
  e=0
  for s in $host; do
    echo "$und" | grep -qx "$s" || { fail "does not import $s by plain name"; e=1; }
  done
  [ $e = 0 ] && ok "imports $host by plain name"

  # Every import is a host operation, a versioned run-time symbol or a weak
  # tool-chain housekeeping symbol; anything else could bind to a
  # definition elsewhere in Octave's process, its BLAS included.
  bad=$(echo "$und" | grep -Ev '^(mx|mex)[A-Za-z0-9_]*$|@(GLIBC|GLIBCXX|CXXABI|GCC|GFORTRAN|GOMP|OMP)_' |
        grep -Ev '^(__gmon_start__|_ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable)$' |
        grep -v '^$' | tr '\n' ' ')
  if [ -z "$bad" ]; then
    ok "imports nothing but host operations and the run-time"
  else
    fail "imports $bad"
  fi

  # The routines it calls, defined in the file and local to it.
  table=$(nm "$path" 2>/dev/null)
  e=0
  for s in $routines; do
    echo "$table" | grep -Eq "^[0-9a-f]+ t $s\$" ||
      { fail "$s is not defined locally ($(echo "$table" | grep -E " $s\$" | tr -s ' ' || true))"; e=1; }
  done
  [ $e = 0 ] && ok "defines $routines locally"

  needed=$(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
  if echo "$needed" | grep -Eq 'blas|lapack|octave|octinterp'; then
    fail "names $needed as needed"
  else
    ok "NEEDED $needed"
  fi
  if readelf -d "$path" | grep -Eq '\((RPATH|RUNPATH)\)'; then
    fail "has a run path"
  else
    ok "no RPATH or RUNPATH"
  fi
}

check "$dist/tarvel.mex" "dcopy_ dgemm_ daxpy_" \
      "mxGetPr mxGetNumberOfDimensions mxGetDimensions mxCreateDoubleMatrix mxIsDouble mxIsComplex mxIsSparse mxDestroyArray mexPrintf"
check "$dist/kemrin.mex" "dcopy_ dgemv_ dgesv_" \
      "mxGetPr mxGetNumberOfDimensions mxGetDimensions mxCreateDoubleMatrix mxIsDouble mxIsComplex mxIsSparse mxDestroyArray mexPrintf"
exit $status
