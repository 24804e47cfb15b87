#!/usr/bin/env bash
# Runs every benchmark once, side by side on this machine, and writes the
# results into OUT_DIR.
#   run.sh BENCH_NATIVE PLUGIN_DIR OUT_DIR
set -euo pipefail
exe=$1
plugins=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$out"
rm -rf "$out/data"
rm -f "$out"/*.csv "$out"/*.png "$out"/*.dat "$out"/*.txt
mkdir "$out/data"
start=$SECONDS

# The operands, written once for the Octave peers; the native side makes the
# same values itself.
"$exe" data "$out/data"

if command -v octave-cli >/dev/null; then
  echo "Octave peers and the Octave builds of the plug-ins, one BLAS thread ..."
  OPENBLAS_NUM_THREADS=1 octave-cli --norc --quiet "$here/peers.m" \
    "$out/data" "$plugins" "$out/octave.csv" ||
    echo "the Octave peers failed; the report goes on without them"
else
  echo "octave-cli not found: no peers"
fi
rm -rf "$out/data"

echo "native, one BLAS thread ..."
OPENBLAS_NUM_THREADS=1 "$exe" run "$out/native.csv" all

threads=$(nproc)
echo "native, $threads BLAS threads (peak and the largest cases) ..."
OPENBLAS_NUM_THREADS=$threads "$exe" run "$out/native_mt.csv" mt

# Debian's single-threaded OpenBLAS build, found first through the library
# path, for a few cases.
serial=$(ls -d /usr/lib/*/openblas64-serial 2>/dev/null | head -n 1 || true)
if [ -n "$serial" ] && [ -e "$serial/libopenblas64.so.0" ]; then
  echo "native, the serial OpenBLAS build (a few cases) ..."
  LD_LIBRARY_PATH="$serial${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    OPENBLAS_NUM_THREADS=1 "$exe" run "$out/native_serial.csv" build
fi

"$exe" report "$out" | tee "$out/table.txt"

if command -v gnuplot >/dev/null; then
  term=pngcairo
  gnuplot -e "set terminal" 2>&1 | grep -q pngcairo || term=png
  gnuplot -e "dat='$out/plot.dat'; png='$out/gflops.png'; term='$term'" \
    "$here/plot.gp" && echo "plot: $out/gflops.png"
fi
echo "results: $out/results.csv, $out/tarvel_steps.csv, $out/table.txt" \
     "($((SECONDS - start)) s)"
