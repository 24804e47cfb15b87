#!/usr/bin/env bash
# tests/release/check.sh OUT WORK: checks the release that
# packaging/release.sh wrote into OUT (its builds in WORK) as a user gets
# it, against the tracked files of this checkout:
#   - SHA256SUMS holds the two archives and their sums are right;
#   - the zip holds one folder chainops-VERSION with exactly the files it
#     should (chainops_test.m, the tracked files of dist/private and
#     resources/functionSignatures.json among them), the copied ones
#     unchanged; the argument hints parse and give each function the
#     inputs and outputs of its help text; its
#     plug-ins carry no debugging or local symbols, the Linux ones need of
#     the C and C++ libraries no version but GLIBC_2.2.5, and they load and run the
#     case table (the Linux ones through the stand-in host, giving the table
#     of their unstripped builds; the Windows ones pass their import and
#     export check);
#   - in Octave, the zip's .m code passes the test files, its built-in tests,
#     chainops_test and the README's examples;
#   - the Octave package has the layout pkg install reads, installs into a
#     private prefix with the ILP64 OpenBLAS of the native tests made
#     unreachable, builds plug-ins linked to Octave's own BLAS, resolves to
#     them, passes the test files, its built-in tests, pkg test and
#     chainops_test on each of the BLAS libraries Octave can run on here
#     (OpenBLAS, the reference BLAS, BLIS), and uninstalls without a trace;
#     installed where nothing can be compiled (no compiler, or Octave's
#     headers hidden) it says so in one line, naming what to install and
#     pkg install -verbose and no path, and the
#     .m code alone passes the same;
#   - this machine's own Octave package list is left as it was.
# Prints one line per check; exits 1 if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(cd "${1:?usage: check.sh OUT WORK}" && pwd)
work=$(cd "${2:?usage: check.sh OUT WORK}" && pwd)
status=0
ok() { echo "ok:   $*"; }
bad() { echo "FAIL: $*"; status=1; }
# check LABEL CMD...: runs CMD quietly; its output is shown when it fails.
check() {
  local label=$1 log
  shift
  if log=$("$@" 2>&1); then
    ok "$label"
  else
    bad "$label"
    [ -z "$log" ] || echo "$log" | sed 's/^/      /'
  fi
}
same() { cmp -s "$1" "$2"; }

read -r version date < <("$root/packaging/version.sh" "$root") || { bad "version"; exit 1; }
name=chainops-$version
zip=$out/$name-matlab.zip
tgz=$out/$name.tar.gz
names=$(awk '/^[a-z]/ { print $1 }' "$root/mex/sources.txt")
private=$(cd "$root" && git ls-files dist/private | sed 's|^dist/private/||')
resources=$(cd "$root" && git ls-files dist/resources | sed 's|^dist/resources/||')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sums.
check "SHA256SUMS lists $name-matlab.zip and $name.tar.gz" \
  test "$(awk '{ print $2 }' "$out/SHA256SUMS" | sort | tr '\n' ' ')" = "$name-matlab.zip $name.tar.gz "
check "SHA256SUMS matches the archives" sh -c "cd '$out' && sha256sum --strict -c SHA256SUMS"

# The zip.
want=$(
  echo "$name/"
  for f in Contents.m LICENSE NEWS.md README.md chainops_test.m; do echo "$name/$f"; done
  for n in $names; do echo "$name/$n.m"; echo "$name/$n.mexa64"; echo "$name/$n.mexw64"; done
  echo "$name/private/"
  for f in $private; do echo "$name/private/$f"; done
  echo "$name/resources/"
  for f in $resources; do echo "$name/resources/$f"; done)
got=$(unzip -Z1 "$zip" | LC_ALL=C sort)
check "the zip holds $name/ and its files, nothing else" \
  test "$got" = "$(echo "$want" | LC_ALL=C sort)"
[ "$got" = "$(echo "$want" | LC_ALL=C sort)" ] ||
  diff <(echo "$want" | LC_ALL=C sort) <(echo "$got") | sed 's/^/      /'
mkdir -p "$tmp/zip"
unzip -q "$zip" -d "$tmp/zip"
z=$tmp/zip/$name
e=0
for f in LICENSE NEWS.md; do
  same "$root/$f" "$z/$f" || { bad "$f in the zip differs"; e=1; }
done
for f in Contents.m chainops_test.m $(for n in $names; do echo "$n.m"; done) $(for f in $private; do echo "private/$f"; done) \
         $(for f in $resources; do echo "resources/$f"; done); do
  same "$root/dist/$f" "$z/$f" || { bad "$f in the zip differs from dist/$f"; e=1; }
done
[ $e = 0 ] && ok "the zip's copied files are those of the checkout"
check "the zip's resources/functionSignatures.json parses and gives each function the inputs and outputs of its help" \
  python3 "$here/check_signatures.py" "$z/resources/functionSignatures.json" "$z" $names
check "the zip's README.md names $name-matlab.zip and has nothing left to fill in" \
  sh -c "grep -q '$name-matlab.zip' '$z/README.md' && ! grep -q '@[A-Z]*@' '$z/README.md'"

for n in $names; do
  check "$n.mexa64: a 64-bit x86-64 ELF shared object without debugging or local symbols" \
    sh -c "readelf -h '$z/$n.mexa64' | grep -q 'Type:.*DYN' && readelf -h '$z/$n.mexa64' | grep -q 'X86-64' &&
           ! readelf -S '$z/$n.mexa64' | grep -Eq '\.(debug|symtab)'"
  check "$n.mexw64: a 64-bit PE DLL without debugging sections" \
    sh -c "x86_64-w64-mingw32-objdump -f '$z/$n.mexw64' | grep -q 'pei-x86-64' &&
           ! x86_64-w64-mingw32-objdump -h '$z/$n.mexw64' | grep -q '\.debug'"
done
# Built on Debian 12, fully static but for the C library, they need nothing
# newer than the oldest symbol version of x86-64 Linux, so that they load
# under any MATLAB release's own libraries on any glibc.
for n in $names; do
  check "$n.mexa64 needs of the C and C++ libraries no version but GLIBC_2.2.5 (objdump -T)" \
    test "$(objdump -T "$z/$n.mexa64" | grep -oE '\((GLIBC|GLIBCXX|CXXABI)_[0-9.]+\)' | sort -u | tr '\n' ' ')" = "(GLIBC_2.2.5) "
done
check "the zip's .mexa64 files load and give the case table of their unstripped builds" \
  sh -c "'$work/linux/tests/casetab' '$z' mexa64 > '$tmp/zip.txt' &&
         '$work/linux/tests/casetab' '$work/linux/dist' mexa64 > '$tmp/unstripped.txt' &&
         cmp '$tmp/zip.txt' '$tmp/unstripped.txt'"
check "the zip's .mexw64 files import and export what they should" \
  sh "$root/tests/windows/check_binding.sh" "$z"

# The Octave package.
tar -tzf "$tgz" > "$tmp/tgz.txt"
check "the package holds one folder $name/" sh -c "! grep -v '^$name/' '$tmp/tgz.txt'"
mkdir -p "$tmp/tgz"
tar -xzf "$tgz" -C "$tmp/tgz"
p=$tmp/tgz/$name
check "DESCRIPTION names chainops $version of $date" \
  sh -c "grep -qx 'Name: chainops' '$p/DESCRIPTION' && grep -qx 'Version: $version' '$p/DESCRIPTION' &&
         grep -qx 'Date: $date' '$p/DESCRIPTION'"
check "COPYING is LICENSE, NEWS is NEWS.md" sh -c "cmp '$root/LICENSE' '$p/COPYING' && cmp '$root/NEWS.md' '$p/NEWS'"
check "INDEX lists $(echo $names) chainops_test" \
  test "$(sed -n 's/^ \([a-z0-9_]*\)$/\1/p' "$p/INDEX" | tr '\n' ' ')" = "$(echo $names) chainops_test "
e=0
for n in $names chainops_test; do same "$root/dist/$n.m" "$p/inst/$n.m" || { bad "inst/$n.m differs"; e=1; }; done
for f in $private; do same "$root/dist/private/$f" "$p/inst/private/$f" || { bad "inst/private/$f differs"; e=1; }; done
for f in $resources; do same "$root/dist/resources/$f" "$p/inst/resources/$f" || { bad "inst/resources/$f differs"; e=1; }; done
for f in make.m $(cd "$root" && git ls-files common kernels mex); do
  same "$root/$f" "$p/src/$f" || { bad "src/$f is missing or differs"; e=1; }
done
[ $e = 0 ] && ok "inst/ holds the .m code, chainops_test.m and resources/, src/ make.m and the sources it builds from"
check "src/ has the Makefile pkg install runs" test -f "$p/src/Makefile"

# In Octave. HOME and the XDG folders point into tmp too, so that nothing
# of the user's Octave settings is read or written. With TEST_BLAS set to
# reference or blis, Octave runs on that BLAS (LD_LIBRARY_PATH), and the
# steps check that it did.
# With HIDE_ILP64 set, Octave runs where the ILP64 OpenBLAS folders are
# empty (a private mount namespace with an empty tmpfs over each), so that
# a build cannot reach them; the run fails if they can still be read.
# With HIDE_HEADERS set, Octave's own headers are hidden the same way, as
# on a machine without its development package.
libdir=/usr/lib/$(g++ -print-multiarch)
hide='for d in "$0"/openblas64-*; do [ -d "$d" ] || continue; mount -t tmpfs none "$d" || exit 1; done
      for f in "$0"/openblas64-*/* "$0"/libopenblas64*; do [ -e "$f" ] && exit 1; done
      exec "$@"'
octave() {
  local path= pre=()
  case "${TEST_BLAS:-}" in
    reference) path=$libdir/blas:$libdir/lapack ;;
    blis) path=$libdir/blis-serial:$libdir/lapack ;;
  esac
  [ -z "${HIDE_ILP64:-}" ] || pre=(unshare -m sh -c "$hide" "$libdir")
  [ -z "${HIDE_HEADERS:-}" ] ||
    pre=(unshare -m sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$(mkoctfile -p OCTINCLUDEDIR)")
  env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
    LD_LIBRARY_PATH="$path" "${pre[@]}" \
    octave-cli --norc --quiet --no-history --eval "addpath('$here'); $1"
}
blas_libs="openblas reference blis"
mkdir -p "$tmp/home"
global_list=$(octave-cli --norc --quiet --no-history --eval "disp(pkg('global_list'))" 2> /dev/null)
before=$(sha256sum "$global_list" 2> /dev/null)

for b in $blas_libs; do
  TEST_BLAS=$b check "Octave on $b: the zip's .m code passes the test files, its built-in tests and chainops_test" \
    octave "release_octave('zip', '$z', '$version')"
done
# run_examples reads README.md and dist/ of the root it is given.
mkdir -p "$tmp/readme"
cp "$z/README.md" "$tmp/readme/"
ln -s "$z" "$tmp/readme/dist"
check "Octave: the examples of the zip's README.md run as printed" \
  octave "addpath('$root/tests/octave', '$root/tests/shared'); run_examples('m', '$tmp/readme/dist', '$tmp/readme')"

pk=$tmp/pkg
HIDE_ILP64=1 check "Octave: pkg install builds the plug-ins, with the ILP64 OpenBLAS unreachable" \
  octave "release_octave('install', '$tgz', '$pk', 'mex', '$version')"
check "Octave: the installed plug-ins import the host's BLAS and export what plain mkoctfile --mex exports" \
  sh "$root/tests/octave/check_mex.sh" "$pk/share/$name"
for b in $blas_libs; do
  TEST_BLAS=$b check "Octave on $b: pkg load, then the test files, the built-in tests, pkg test and chainops_test" \
    octave "release_octave('use', '$pk', 'mex', '$version')"
done
check "Octave: pkg uninstall" octave "release_octave('uninstall', '$pk')"

# No compiler: mkoctfile takes CXX from the environment.
CXX=/bin/false check "Octave: pkg install where nothing compiles installs the .m code alone and says so" \
  octave "release_octave('install', '$tgz', '$pk', 'm', '$version')"
check "Octave: the .m code alone passes the test files, the built-in tests, pkg test and chainops_test" \
  octave "release_octave('use', '$pk', 'm', '$version')"
check "Octave: pkg uninstall" octave "release_octave('uninstall', '$pk')"
# No development files: the compiler runs and fails on the missing headers.
HIDE_HEADERS=1 check "Octave: pkg install without Octave's headers installs the .m code alone and says so" \
  octave "release_octave('install', '$tgz', '$pk', 'm', '$version')"
check "Octave: pkg uninstall" octave "release_octave('uninstall', '$pk')"

check "this machine's Octave package list is unchanged" \
  test "$(sha256sum "$global_list" 2> /dev/null)" = "$before"

[ $status = 0 ] && echo "release checks passed" || echo "release checks FAILED"
exit $status
