#!/usr/bin/env bash
# check_host_names.sh SRC WORK CXX MINGW_CXX: which names of the host's
# libraries the entry points reference, in each configuration that make.m
# or the builds compile them for. Each source of mex/ is compiled to an
# object for the configuration (macOS is g++ with __APPLE__ defined, the
# macro the header tests, with or without OCTAVE_MEX) and its undefined
# host symbols are compared with the table below. Then copies of
# common/ broken on purpose must each be reported. Exits 1 on any failure.
set -u
src=${1:?usage: check_host_names.sh SRC WORK CXX MINGW_CXX}
work=${2:?usage: check_host_names.sh SRC WORK CXX MINGW_CXX}
cxx=${3:?usage: check_host_names.sh SRC WORK CXX MINGW_CXX}
mingw=${4:?usage: check_host_names.sh SRC WORK CXX MINGW_CXX}
status=0
fail() { echo "FAIL: $*"; status=1; }
rm -rf "$work"
mkdir -p "$work/include/octave"
# Octave's integer width is all that blas.h reads from its configuration.
echo '#define OCTAVE_SIZEOF_F77_INT_TYPE 4' > "$work/include/octave/octave-config.h"

# The host operations every entry point calls by their plain names, and the
# three of the 64-bit size interface, whose names depend on the host.
plain='mexPrintf mxDestroyArray mxGetPr mxIsComplex mxIsDouble mxIsSparse'
sized='mxCreateDoubleMatrix mxGetDimensions mxGetNumberOfDimensions'

# configuration: compiler, macros (comma-separated), suffix of the size
# names, other names (comma-separated). MATLAB on Linux binds the plain
# size names at version v7.3 of libmx.so (tests/check_binding.sh checks the
# linked files); on Windows and macOS its libmx has them as NAME_730. The
# Octave builds that run threads of their own (BLAS_THREADS) also name
# mexAtExit, which ends them before the file is unloaded.
table='
linux_matlab   cxx   -                                       -    -
linux_octave   cxx   -DOCTAVE_MEX,-DBLAS_THREADS             -    mexAtExit
macos_matlab   cxx   -D__APPLE__                             _730 -
macos_octave   cxx   -D__APPLE__,-DOCTAVE_MEX,-DBLAS_THREADS -    mexAtExit
windows_matlab mingw -                                       _730 -
windows_octave mingw -DOCTAVE_MEX                            -    -
'

# check TREE: every configuration's objects compiled from TREE (a copy of
# the sources, or SRC itself) against the table; prints a FAIL line for
# each difference and returns 1 if there was one.
check() {
  local tree=$1 bad=0 conf comp defs sfx more name obj got want s
  while read -r conf comp defs sfx more; do
    [ -n "$conf" ] || continue
    [ "$defs" = - ] && defs=
    [ "$sfx" = - ] && sfx=
    [ "$more" = - ] && more=
    local cc=$cxx nm=nm
    if [ "$comp" = mingw ]; then
      cc=$mingw nm=${mingw%g++}nm
    fi
    for name in tarvel kemrin; do
      obj=$work/$conf-$name.o
      # shellcheck disable=SC2046
      if ! "$cc" -std=c++11 -c -I"$work/include" $(tr , ' ' <<<"$defs") \
           -o "$obj" "$tree/mex/$name.cpp" > "$work/$conf-$name.log" 2>&1; then
        cat "$work/$conf-$name.log"
        echo "FAIL: $conf: $name.cpp does not compile"
        bad=1
        continue
      fi
      # Undefined symbols, the Windows import thunks' __imp_ taken off.
      got=$("$nm" -u "$obj" | awk '{ print $NF }' | sed 's/^__imp_//' |
            grep -E '^(mx|mex)' | sort | tr '\n' ' ')
      want="$plain $(tr , ' ' <<<"$more")"
      for s in $sized; do want="$want $s$sfx"; done
      want=$(tr ' ' '\n' <<<"$want" | grep . | sort | tr '\n' ' ')
      if [ "$got" != "$want" ]; then
        echo "FAIL: $conf: $name references '${got% }', expected '${want% }'"
        bad=1
      fi
    done
  done <<<"$table"
  return $bad
}

if check "$src" > "$work/names.txt"; then
  echo "ok:   every configuration references the names of its host"
else
  cat "$work/names.txt"
  fail "the entry points reference other names than their hosts have"
fi

# broken NAME WANT SED: a copy of the sources whose common/mex_api.h is
# changed by SED must be reported with WANT.
broken() {
  local copy=$work/$1
  mkdir -p "$copy"
  cp -r "$src/common" "$src/mex" "$src/kernels" "$copy/"
  sed -i "$3" "$copy/common/mex_api.h"
  if cmp -s "$copy/common/mex_api.h" "$src/common/mex_api.h"; then
    fail "$1: the edit changed nothing"
  elif check "$copy" > "$work/$1.txt"; then
    fail "$1: nothing reported"
  elif grep -q "$2" "$work/$1.txt"; then
    echo "ok:   $1: $(grep -m 1 "$2" "$work/$1.txt")"
  else
    cat "$work/$1.txt"
    fail "$1: not reported as '$2'"
  fi
}
# The size names renamed on Windows alone, as before macOS had them; on
# Windows alone and for Octave as well; and on neither.
broken windows_only 'FAIL: macos_matlab: tarvel references' \
  's/(defined(_WIN32) || defined(__APPLE__))/defined(_WIN32)/'
broken octave_too 'FAIL: macos_octave: tarvel references' \
  's/ && !defined(OCTAVE_MEX)//'
broken no_rename 'FAIL: windows_matlab: kemrin references' \
  '/^#define mx[A-Za-z]* mx[A-Za-z]*_730$/d'
exit $status
