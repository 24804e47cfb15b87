#!/bin/sh
# run_wine.sh BIN_DIR PLUGIN_DIR PREFIX OUT: runs the Windows case runner
# (BIN_DIR/casetab.exe, next to the stand-in DLLs) under Wine on the
# .mexw64 files in PLUGIN_DIR, its output into OUT. PREFIX is the Wine
# prefix, created by the first run. Headless: no display, no debug output,
# no offer to install Wine's Mono or Gecko, no desktop menu entries.
bin=$1 plugins=$2 prefix=$3 out=$4

fail() { echo "FAIL: $*"; exit 1; }

wine=
for w in /usr/lib/wine/wine64 "$(command -v wine64)"; do
  if [ -x "$w" ]; then wine=$w; break; fi
done
[ -n "$wine" ] || fail "no wine64 loader (Debian package wine64, /usr/lib/wine/wine64)"
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

for f in casetab.exe libmx.dll libmex.dll libmwblas.dll libmwlapack.dll; do
  [ -f "$bin/$f" ] || fail "$bin/$f missing: the Windows build did not run"
done
# The plug-ins of the source tree's list.
names=$(awk '/^[a-z]/ { print $1 }' "$(dirname "$0")/../../mex/sources.txt")
for f in $names; do
  [ -f "$plugins/$f.mexw64" ] || fail "$plugins/$f.mexw64 missing: the Windows build did not run"
done

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$(dirname "$out")" "$prefix" && rm -f "$out" || exit 1
[ -f "$prefix/system.reg" ] || echo "creating the Wine prefix $prefix"

# Z: is Wine's drive for the Unix root.
"$wine" "$bin/casetab.exe" "Z:$plugins" mexw64 > "$out.tmp" 2> "$out.log"
rc=$?
# Let this prefix's wineserver and its helpers finish before going on.
[ -n "$server" ] && "$server" -w
if [ $rc -ne 0 ]; then
  cat "$out.log"
  fail "casetab.exe under Wine exited with status $rc"
fi
mv "$out.tmp" "$out"
echo "$(wc -l < "$out") cases written to $out"
