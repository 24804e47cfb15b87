#!/usr/bin/env bash
# add.sh SRC WORK: copies the tree SRC to WORK/tree and adds to it the
# plug-in twice (Y = 2*X, the files beside this script) the way
# docs/conventions.md says a plug-in is added; then checks that
#   - the files touched are the ones docs/conventions.md names, no more;
#   - the release build (packaging/release.sh, CMake for Linux and Windows
#     with the stand-in host) makes twice.mexa64 and twice.mexw64, and
#     twice.mexa64 called through the stand-in host returns 2*X;
#   - the zip and the Octave package carry twice's files;
#   - make.m in GNU Octave builds twice.mex, and Octave calls it.
set -euo pipefail
src=$(cd "${1:?usage: add.sh SRC WORK}" && pwd)
work=${2:?usage: add.sh SRC WORK}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
tree=$work/tree
rm -rf "$tree"
mkdir -p "$tree"

# The tree's files as a checkout has them (tracked and not ignored), as a
# repository of its own: the release script takes the tracked files.
if [ -d "$src/.git" ] || [ -f "$src/.git" ]; then
  (cd "$src" && git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do
     if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
     tar --null -T - -cf - | tar -xf - -C "$tree")
else
  tar -C "$src" --exclude='./build*' --exclude=./.cache --exclude=./release \
    --exclude='./bench/out*' --exclude=./tests/ci/node_modules -cf - . | tar -xf - -C "$tree"
fi
rm -f "$tree"/dist/*.mex "$tree"/dist/*.mexa64 "$tree"/dist/*.mexw64
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@invalid commit -qm tree

# The plug-in, as docs/conventions.md lists its files.
cp "$here/twice.cpp" "$tree/mex/twice.cpp"
cp "$here/twice_kernel.h" "$here/twice_kernel.cpp" "$tree/kernels/"
cp "$here/twice.m" "$tree/dist/twice.m"
cp "$here/twice_tests.m" "$tree/tests/octave/twice_tests.m"
echo "twice mex/twice.cpp kernels/twice_kernel.cpp -lmwblas" >> "$tree/mex/sources.txt"
# Its function line in Contents.m after the last plug-in's.
last=$(awk '/^[a-z]/ { n = $1 } END { print n }' "$src/mex/sources.txt")
sed -i "/^%   $last - /a %   twice - Twice a matrix." "$tree/dist/Contents.m"
# Its argument hints.
python3 - "$tree/dist/resources/functionSignatures.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    hints = json.load(f)
hints["twice"] = {
    "inputs": [{"name": "X", "kind": "required", "type": ["double", "real", "nonsparse", "2d"]}],
    "outputs": [{"name": "Y", "type": ["double", "2d"]}],
}
with open(path, "w", encoding="utf-8") as f:
    json.dump(hints, f, indent=2)
    f.write("\n")
PY
git -C "$tree" add -A

# The files touched, with twice as NAME, against the list of
# docs/conventions.md's "Adding a plug-in": its lines "- `path`".
touched=$(git -C "$tree" status --porcelain | awk '{ print $2 }' | sed 's/twice/NAME/g' | sort)
listed=$(sed -n '/^### Adding a plug-in/,/^#/p' "$tree/docs/conventions.md" |
         sed -n 's/^- `\([^`]*\)`.*/\1/p' | sort)
echo "files touched to add twice:"
echo "$touched" | sed 's/^/  /'
[ -n "$listed" ] || fail "docs/conventions.md lists no file under 'Adding a plug-in'"
[ "$touched" = "$listed" ] ||
  fail "docs/conventions.md lists"$'\n'"$listed"$'\n'"not the files touched"
git -C "$tree" -c user.name=test -c user.email=test@invalid commit -qm twice

# The release: both CMake builds, the zip and the package.
out=$work/release
rm -rf "$out"
"$tree/packaging/release.sh" "$out" "$work/build" > "$work/release.log" 2>&1 ||
  { tail -30 "$work/release.log"; fail "the release build failed (log: $work/release.log)"; }
lin=$work/build/linux
for f in "$lin/dist/twice.mexa64" "$work/build/win/dist/twice.mexw64"; do
  [ -f "$f" ] || fail "the CMake build made no $f"
done
g++ -std=c++17 -I"$tree" -o "$work/call_twice" "$here/call_twice.cpp" "$tree/standin/loader.cpp" \
  -L"$lin/standin" -lmx -lmex -ldl -Wl,-rpath,"$lin/standin"
LD_LIBRARY_PATH=$lin/standin "$work/call_twice" "$lin/dist/twice.mexa64" ||
  fail "twice.mexa64 through the stand-in host"
zip=$(ls "$out"/chainops-*-matlab.zip)
tgz=$(ls "$out"/chainops-*.tar.gz)
top=$(basename "$zip" -matlab.zip)
for f in twice.mexa64 twice.mexw64 twice.m; do
  unzip -l "$zip" "$top/$f" > /dev/null || fail "the zip lacks $top/$f"
done
tar -tzf "$tgz" > "$work/package.txt"
for f in inst/twice.m src/mex/twice.cpp src/kernels/twice_kernel.cpp src/kernels/twice_kernel.h; do
  grep -qx "$top/$f" "$work/package.txt" || fail "the Octave package lacks $top/$f"
done
grep -qx ' twice' <(tar -xzOf "$tgz" "$top/INDEX") || fail "the package's INDEX lacks twice"
echo "the zip and the Octave package carry twice"

# make.m in Octave, and Octave calling the .mex it built.
octave-cli --norc --quiet --no-history --eval "
  addpath('$tree'); make('$work/octave');
  addpath('$work/octave');
  x = [1 -2; 3.5 0; 0.25 8];
  ok = exist('twice') == 3 && isequal(twice(x), 2 * x);
  printf('twice in Octave: %s\n', which('twice'));
  exit(~ok);" > "$work/octave.log" 2>&1 || { cat "$work/octave.log"; fail "make.m's twice.mex in Octave"; }
tail -n 1 "$work/octave.log"
echo "PASS: a plug-in added as docs/conventions.md says builds and ships everywhere"
