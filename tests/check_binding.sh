#!/usr/bin/env bash
# check_binding.sh DIST_DIR
# Checks how the built plug-ins are linked: the libraries they name, the
# symbols they import (and at which version), the one symbol they export,
# no run path, and the local constant pool. Prints one line per check;
# exits non-zero when any check fails.
set -u

dist=${1:?usage: check_binding.sh DIST_DIR}
failed=0

ok() { echo "ok:   $file: $*"; }
bad() { echo "FAIL: $file: $*"; failed=1; }

# Libraries of the C and C++ run-time that a plug-in may name besides the
# host's own.
runtime='^(libc\.so\.[0-9]+|libm\.so\.[0-9]+|libstdc\+\+\.so\.[0-9]+|libgcc_s\.so\.[0-9]+)$'

# The three size operations of the host's 64-bit interface, bound at v7.3.
sized='mxGetNumberOfDimensions mxGetDimensions mxCreateDoubleMatrix'

# check FILE HOSTLIBS ROUTINES CONSTANTS ABSENT
check() {
    file=$(basename "$1")
    local path=$1 libs=$2 routines=$3 consts=$4 absent=$5

    if [ ! -f "$path" ]; then
        bad "missing"
        return
    fi
    local hdr
    hdr=$(readelf -W -h "$path" 2>/dev/null)
    if grep -q 'Class:.*ELF64' <<<"$hdr" && grep -q 'Type:.*DYN' <<<"$hdr"; then
        ok "64-bit shared object"
    else
        bad "not a 64-bit ELF shared object"
        return
    fi

    # Libraries named as needed: each host library, else only the run-time.
    local dyn needed l e
    dyn=$(readelf -W -d "$path")
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dyn")
    e=0
    for l in $libs; do
        grep -qx "$l" <<<"$needed" || { bad "does not name $l as needed"; e=1; }
    done
    for l in $needed; do
        case " $libs " in *" $l "*) continue ;; esac
        [[ $l =~ $runtime ]] || { bad "names $l as needed"; e=1; }
    done
    [ $e = 0 ] && ok "NEEDED $(tr '\n' ' ' <<<"$needed")"

    if grep -Eq '\((RPATH|RUNPATH)\)' <<<"$dyn"; then
        bad "has $(grep -Eo '\((RPATH|RUNPATH)\).*' <<<"$dyn" | tr -s ' ' | tr '\n' ' ')"
    else
        ok "no RPATH or RUNPATH"
    fi

    # Dynamic symbols as "NDX BIND NAME", the name with its version if any.
    local syms und
    syms=$(readelf -W --dyn-syms "$path" |
           awk '$1 ~ /^[0-9]+:$/ && NF >= 8 { print $7, $5, $8 }')
    und=$(awk '$1 == "UND" { print $3 }' <<<"$syms")

    local s
    e=0
    for s in $sized; do
        grep -qx "$s@v7.3" <<<"$und" ||
            { bad "$s is not imported at version v7.3 ($(grep -E "^$s(@|$)" <<<"$und" || echo absent))"; e=1; }
    done
    [ $e = 0 ] && ok "imports $sized at v7.3"

    # The version v7.3 is needed from libmx.so and from no other library.
    local from
    from=$(readelf -W -V "$path" |
           awk '/File:/ { for (i = 1; i < NF; ++i) if ($i == "File:") f = $(i + 1) }
                /Name: v7.3/ { print f }' | sort -u | tr '\n' ' ')
    if [ "$from" = "libmx.so " ]; then
        ok "version v7.3 needed from libmx.so"
    else
        bad "version v7.3 needed from '${from% }' instead of libmx.so alone"
    fi

    # Every other host operation is bound by plain name.
    local plain
    plain=$(grep -E '^(mx|mex)[A-Za-z0-9_]*(@|$)' <<<"$und" |
            grep -Ev "^($(tr ' ' '|' <<<"$sized"))@v7.3$")
    e=0
    for s in mxGetPr mexPrintf; do
        grep -qx "$s" <<<"$plain" || { bad "$s is not imported by plain name"; e=1; }
    done
    for s in $plain; do
        case $s in *@*) bad "$s: host operation imported at a version"; e=1 ;; esac
    done
    [ $e = 0 ] && ok "imports $(tr '\n' ' ' <<<"$plain")by plain name"

    # Exactly the BLAS and LAPACK routines it calls, unversioned.
    local fortran
    fortran=$(grep -E '^[a-z0-9]+_(@.*)?$' <<<"$und" | sort | tr '\n' ' ')
    local want
    want=$(tr ' ' '\n' <<<"$routines" | sort | tr '\n' ' ')
    if [ "$fortran" = "$want" ]; then
        ok "imports $want unversioned"
    else
        bad "imports routines '${fortran% }', expected '${want% }' unversioned"
    fi

    # Nothing else is imported but the versioned run-time and the weak
    # housekeeping symbols of the tool chain.
    e=0
    while read -r ndx bind s; do
        [ "$ndx" = UND ] && [ -n "$s" ] || continue
        case $s in
        mx*|mex*) continue ;;
        *@GLIBC_*|*@GLIBCXX_*|*@CXXABI_*|*@GCC_*) continue ;;
        esac
        # Fortran names were checked above.
        [[ $s =~ ^[a-z0-9]+_(@.*)?$ ]] && continue
        [ "$bind" = WEAK ] && [[ $s == _* ]] && continue
        bad "imports $s, which neither the host nor the run-time provides"
        e=1
    done <<<"$syms"
    [ $e = 0 ] && ok "imports nothing else"

    # The only definitions: mexFunction at its default version MEX, and the
    # symbol of the version definition itself.
    local defs
    defs=$(awk '$1 != "UND" { print $3 }' <<<"$syms" | sort | tr '\n' ' ')
    if [ "$defs" = "MEX mexFunction@@MEX " ] &&
       readelf -W -V "$path" | grep -q 'Name: MEX$'; then
        ok "exports mexFunction@@MEX alone"
    else
        bad "defines dynamic symbols '${defs% }', expected 'MEX mexFunction@@MEX'"
    fi

    # The constant pool, local to the file, in the full symbol table.
    local table
    table=$(nm -C "$path" 2>&1)
    if ! grep -q ' [A-Za-z] mexFunction$' <<<"$table"; then
        bad "no symbol table to look for the constants in"
        return
    fi
    e=0
    for s in $consts; do
        grep -Eq " [a-z] $s\$" <<<"$table" ||
            { bad "local constant $s missing ($(grep -E " $s\$" <<<"$table" || echo absent))"; e=1; }
    done
    for s in $absent; do
        grep -Eq " [A-Za-z] $s\$" <<<"$table" && { bad "holds the constant $s"; e=1; }
    done
    [ $e = 0 ] && ok "local constants $consts${absent:+, no $absent}"
}

check "$dist/tarvel.mexa64" "libmx.so libmex.so libmwblas.so" \
      "dcopy_ dgemm_ daxpy_" "done dzero ione cN cT" ""
check "$dist/kemrin.mexa64" "libmx.so libmex.so libmwblas.so libmwlapack.so" \
      "dcopy_ dgemv_ dgesv_" "done dzero ione cN" "cT"

exit $failed
