#!/bin/sh
# check_binding.sh DIST_DIR: how tarvel.mexw64 and kemrin.mexw64 are linked.
# Each is a 64-bit PE DLL that exports mexFunction alone, imports by name
# exactly the host functions and BLAS routines it calls from libmx.dll,
# libmex.dll, libmwblas.dll and libmwlapack.dll, and otherwise only
# KERNEL32.dll and msvcrt.dll: no mingw run-time DLL.
dist=$1
objdump=x86_64-w64-mingw32-objdump
command -v $objdump > /dev/null ||
  { echo "FAIL: $objdump not found (Debian package binutils-mingw-w64-x86-64)"; exit 1; }

status=0
fail() { echo "FAIL: $*"; status=1; }

# "DLL symbol" per import, "DLL #ordinal" for one by ordinal.
imports() {
  $objdump -p "$1" | awk '
    /^\tDLL Name: / { dll = $3; next }
    /^$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t/ { print dll, (NF >= 3 ? $NF : "#" $2) }'
}

exports() {
  $objdump -p "$1" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
    /^$/ { on = 0 }
    on && /^\t\[/ { print $NF }'
}

# check FILE DLL "required names" "also allowed names"
check_dll() {
  file=$1 dll=$2 need=$3 may=$4
  got=$(imports "$file" | awk -v d="$dll" '$1 == d { print $2 }' | sort | tr '\n' ' ')
  for s in $need; do
    case " $got" in *" $s "*) ;; *) fail "$(basename "$file") does not import $s from $dll (imports: $got)";; esac
  done
  for s in $got; do
    case " $need $may " in *" $s "*) ;; *) fail "$(basename "$file") imports $s from $dll, which it must not";; esac
  done
}

check() {
  file=$dist/$1.mexw64 blas=$2 lapack=$3
  name=$(basename "$file")
  if [ ! -f "$file" ]; then fail "$file missing: the Windows build did not run"; return; fi
  $objdump -f "$file" | grep -q 'file format pei-x86-64' ||
    { fail "$name is not a 64-bit PE file"; return; }
  $objdump -p "$file" | grep -q '^[[:space:]]*DLL$' || fail "$name is not marked as a DLL"

  ex=$(exports "$file" | tr '\n' ' ')
  [ "$ex" = "mexFunction " ] || fail "$name exports '$ex', not mexFunction alone"

  dlls=$(imports "$file" | awk '{ print $1 }' | sort -u | tr '\n' ' ')
  want="libmex.dll libmwblas.dll libmx.dll"
  [ -n "$lapack" ] && want="libmex.dll libmwblas.dll libmwlapack.dll libmx.dll"
  for d in $dlls; do
    case " $want " in
      *" $d "*) ;;
      *) case $(echo "$d" | tr A-Z a-z) in
           kernel32.dll|msvcrt.dll) ;;
           *) fail "$name imports from $d (only the host's DLLs, KERNEL32.dll and msvcrt.dll may be named)";;
         esac;;
    esac
  done
  for d in $want; do
    case " $dlls" in *" $d "*) ;; *) fail "$name imports nothing from $d";; esac
  done

  check_dll "$file" libmx.dll \
    "mxGetNumberOfDimensions_730 mxGetDimensions_730 mxCreateDoubleMatrix_730 mxGetPr" \
    "mxIsDouble mxIsComplex mxIsSparse mxDestroyArray"
  check_dll "$file" libmex.dll "mexPrintf" ""
  check_dll "$file" libmwblas.dll "$blas" ""
  [ -n "$lapack" ] && check_dll "$file" libmwlapack.dll "$lapack" ""
  imports "$file" | grep -q ' #' && fail "$name imports by ordinal: $(imports "$file" | grep ' #')"
  [ $status -eq 0 ] && echo "$name: exports mexFunction; imports $(imports "$file" | grep -v -i -e kernel32 -e msvcrt | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
}

check tarvel "dcopy dgemm daxpy" ""
check kemrin "dcopy dgemv" "dgesv"
exit $status
