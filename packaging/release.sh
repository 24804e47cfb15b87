#!/usr/bin/env bash
# packaging/release.sh OUT WORK: builds the release from the tracked files
# of this checkout and writes into OUT
#   chainops-VERSION-matlab.zip  the MATLAB toolbox folder: the Linux and
#                                Windows plug-ins (stripped), the help files
#                                with their fallback code, the users' check
#                                chainops_test.m, Contents.m, README.md,
#                                NEWS.md, LICENSE, and the argument hints
#                                MATLAB reads (resources/functionSignatures.json)
#   chainops-VERSION.tar.gz      the GNU Octave package (pkg install)
#   SHA256SUMS                   of the two
# WORK holds the copied tree, its builds and a Wine prefix; they are kept
# between runs, so that only what changed is rebuilt. VERSION comes from
# dist/Contents.m (packaging/version.sh). Before anything is written the
# stripped plug-ins are checked: the Linux ones against their unstripped
# builds (same dynamic symbols and versions, the same case table through the
# stand-in host), the Windows ones by their import and export tables and
# the case table under Wine, bit for bit that of Linux over the same
# reference BLAS. One run at a time in one WORK (./run holds a lock).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: release.sh OUT WORK}
work=${2:?usage: release.sh OUT WORK}
mkdir -p "$out" "$work"
out=$(cd "$out" && pwd)
work=$(cd "$work" && pwd)
jobs=$(nproc)

log=$work/log
say() { echo "release: $*"; }
fail() { echo "release: FAIL: $*" >&2; exit 1; }
# quietly CMD...: runs CMD with its output in the log, shown if it fails.
quietly() {
  if ! "$@" > "$log" 2>&1; then
    cat "$log" >&2
    fail "$*"
  fi
}
# capture FILE CMD...: the same, with CMD's standard output into FILE.
capture() {
  local file=$1
  shift
  if ! "$@" > "$file" 2> "$log"; then
    cat "$log" >&2
    fail "$*"
  fi
}

# The tree: the tracked files as they are in the checkout (a tracked file
# deleted there is left out), with their times, so that the builds below see
# only what changed since the last release.
tree=$work/tree
rm -rf "$tree"
mkdir -p "$tree"
(cd "$root" && git ls-files -z | while IFS= read -r -d '' f; do
   if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
   tar --null -T - -cf - | tar -xf - -C "$tree")
changed=$(cd "$root" && git status --porcelain --untracked-files=no | wc -l)
[ "$changed" = 0 ] || say "note: $changed tracked files differ from HEAD; the release holds them as they are"
untracked=$(cd "$root" && git status --porcelain --untracked-files=all | grep -c '^??' || true)
[ "$untracked" = 0 ] || say "note: $untracked untracked files are left out (git add those the build needs)"

read -r version date < <("$tree/packaging/version.sh" "$tree") || fail "the version places disagree"
name=chainops-$version
names=$(awk '/^[a-z]/ { print $1 }' "$tree/mex/sources.txt")
say "$name ($date): $(echo $names)"
# The time that the Windows linker and strip write into the PE headers, and
# that of every file in the archives: the release date.
export SOURCE_DATE_EPOCH=$(date -u -d "$date" +%s)

# The Linux plug-ins, the case runners and the stand-in host; the Windows
# plug-ins, their case runner and stand-in DLLs, cross-compiled.
lin=$work/linux win=$work/win
say "building the plug-ins"
quietly cmake -S "$tree" -B "$lin" -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$lin/dist" -DWITH_BENCH=OFF \
  -DWITHOUT_OCTAVE_RELEASES=ON
quietly cmake --build "$lin" -j "$jobs" --target $names casetab casetab_ref casediff
# A build folder made with another tool-chain file is made afresh: CMake
# keeps including the one it first found.
if [ -d "$win/CMakeFiles" ] &&
   ! grep -qsF "$tree/mingw64.cmake" "$win"/CMakeFiles/*/CMakeSystem.cmake; then
  rm -rf "$win"
fi
quietly cmake -S "$tree" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$tree/mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$win/dist" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$win/bin"
# The Windows plug-ins are linked afresh, so that they carry this time.
for n in $names; do rm -f "$win/dist/$n.mexw64"; done
quietly cmake --build "$win" -j "$jobs" --target $names casetab

# The MATLAB folder.
stage=$work/stage
rm -rf "$stage"
top=$stage/matlab/$name
mkdir -p "$top"
for n in $names; do
  strip --strip-unneeded -o "$top/$n.mexa64" "$lin/dist/$n.mexa64"
  x86_64-w64-mingw32-strip --strip-unneeded -o "$top/$n.mexw64" "$win/dist/$n.mexw64"
  cp "$tree/dist/$n.m" "$top/"
done
cp -r "$tree/dist/private" "$tree/dist/resources" "$tree/dist/Contents.m" "$tree/dist/chainops_test.m" \
  "$tree/LICENSE" "$tree/NEWS.md" "$top/"
# The zip's README points to this release's documentation online where the
# repository's address is known (GitHub Actions sets it). Otherwise it says
# that this build carries none, and what of the documentation ships in the
# zip. (No & or | in these: sed's replacement.)
what="what each host needs and how it was tested, the messages and the .m code"
# "`help a`, `help b`": each plug-in's help.
helps=$(for n in $names; do printf '`help %s`, ' "$n"; done)
helps=${helps%, }
if [ -n "${GITHUB_SERVER_URL:-}" ] && [ -n "${GITHUB_REPOSITORY:-}" ]; then
  site=$GITHUB_SERVER_URL/$GITHUB_REPOSITORY
  docs="The documentation of this release ($what) is online: $site/tree/v$version/docs"
  issues="To report a problem, open an issue at $site/issues."
else
  docs="This zip was built outside the hosted workflow and carries no address of the chainops repository. In it, $helps and \`help chainops_test\` document the functions and the check, and \`NEWS.md\` what changed; the rest of the documentation ($what) is the docs/ folder of the source tree it was built from."
  issues="To report a problem, tell whoever gave you this zip, or open an issue on the tracker of the repository it came from."
fi
sed -e "s/@VERSION@/$version/g" -e "s|@DOCS@|$docs|" -e "s|@ISSUES@|$issues|" \
  "$tree/packaging/zip/README.md.in" > "$top/README.md"

say "checking the stripped plug-ins"
# dynsyms FILE: its dynamic section, dynamic symbols and symbol versions.
dynsyms() { readelf -W -d --dyn-syms -V "$1" | sed 's/^File: .*//'; }
for n in $names; do
  f=$top/$n.mexa64
  readelf -S "$f" | grep -Eq '\.(debug|symtab)' && fail "$n.mexa64 still holds debugging or local symbols"
  [ "$(dynsyms "$f")" = "$(dynsyms "$lin/dist/$n.mexa64")" ] ||
    fail "$n.mexa64: stripping changed its dynamic symbols"
  defs=$(readelf -W --dyn-syms "$f" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && NF >= 8 { print $8 }' | tr '\n' ' ')
  [ "$defs" = "MEX mexFunction@@MEX " ] || fail "$n.mexa64 defines '$defs', not mexFunction@@MEX alone"
done
quietly sh "$tree/tests/windows/check_binding.sh" "$top"
cases=$work/cases
rm -rf "$cases"
mkdir -p "$cases"
capture "$cases/unstripped.txt" "$lin/tests/casetab" "$lin/dist" mexa64
capture "$cases/stripped.txt" "$lin/tests/casetab" "$top" mexa64
cmp -s "$cases/unstripped.txt" "$cases/stripped.txt" ||
  fail "the stripped Linux plug-ins give another case table than the unstripped ones"
capture "$cases/linux-ref.txt" "$lin/tests/windows/casetab_ref" "$top" mexa64
quietly sh "$tree/tests/windows/run_wine.sh" "$win/bin" "$top" "$work/wineprefix" "$cases/wine.txt"
quietly "$lin/tests/windows/casediff" exact "$cases/linux-ref.txt" "$cases/wine.txt"

# The archives, the same bytes for the same files: sorted, every time that
# of the release date. The Octave package is written from the tree by
# octave_package.sh, as the tests write it.
say "writing $out"
chmod -R u=rwX,go=rX "$stage"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
new=$work/new
rm -rf "$new"
mkdir -p "$new"
(cd "$stage/matlab" && find "$name" | LC_ALL=C sort |
   TZ=UTC zip -q -X -@ "$new/$name-matlab.zip")
quietly "$tree/packaging/octave_package.sh" "$tree" "$new"
(cd "$new" && sha256sum "$name-matlab.zip" "$name.tar.gz" > SHA256SUMS)
rm -f "$out"/chainops-*-matlab.zip "$out"/chainops-*.tar.gz "$out/SHA256SUMS"
mv "$new"/* "$out/"
for f in "$name-matlab.zip" "$name.tar.gz" SHA256SUMS; do
  say "$(wc -c < "$out/$f") bytes  $out/$f"
done
