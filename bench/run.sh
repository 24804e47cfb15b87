#!/usr/bin/env bash
# Runs every benchmark once, side by side on this machine, and writes the
# records and the report (octave/report.m) into OUT_DIR.
#   run.sh BENCH_NATIVE PLUGIN_DIR OUT_DIR
# BENCH_QUICK=1 shortens every benchmark and runs each Octave process once.
# BENCH_AGAINST=COMMIT (a commit, tag or branch of this repository) names
# the earlier release the Octave builds are timed against; by default the
# release before this tree's (against_default below).
# BENCH_ROOT=DIR runs the Octave side in DIR, the root file system of
# another Debian release (tests/roots), on plug-ins built there by that
# root's Octave (make.m) into OUT_DIR/plugins in place of PLUGIN_DIR, since
# a .mex built by one Octave release does not load in another; the native
# side is left out.
# The whole script is read before it starts (main at the end), so that an
# edit of this file during a run does not change the run.
set -euo pipefail

# The BLAS's default threading: neither variable set.
default_env() { env -u OPENBLAS_NUM_THREADS -u OMP_NUM_THREADS "$@"; }
octave=(octave-cli --norc --quiet --no-history)

# The commit of the release the Octave builds are timed against unless
# BENCH_AGAINST names another: the release before this tree's, the one
# place it is written.
against_default=5a06b60092fa3cc4248d60b375ffd08b82a22daf

# have_builds DIR: every plug-in of the list has its Octave build in DIR.
have_builds() {
  local fn
  for fn in "${names[@]}"; do
    [ -e "$1/$fn.mex" ] || return 1
  done
}

# The release compared with, built from its commit by its own make.m with
# this run's Octave into OUT/against/dist (run in that tree, since Octave
# takes a make.m in the current folder before one on the path); sets old
# to that folder and the release's name (the version its dist/Contents.m
# gives, or the tag or branch BENCH_AGAINST names) with the commit, or to
# nothing when it cannot be built.
old_builds() {
  local want=${BENCH_AGAINST:-$against_default} src=$out/against commit name
  old=()
  rm -rf "$src"
  mkdir -p "$src"
  if ! commit=$(git -C "$root" rev-parse --verify --quiet "$want^{commit}"); then
    echo "BENCH_AGAINST=$want is no commit of this repository: no comparison"
    return 0
  fi
  if ! git -C "$root" archive "$commit" | tar -x -C "$src" ||
     ! "${octave[@]}" --eval "cd('$src'); make('$src/dist')" \
       > "$out/against.log" 2>&1 || ! have_builds "$src/dist"; then
    echo "the Octave builds of $want could not be built" \
         "(see $out/against.log): no comparison"
    return 0
  fi
  name=$want
  if [[ $commit == "$want"* ]]; then
    name=$(sed -n 's/^% Version \([^ ]*\).*/\1/p' "$src/dist/Contents.m" | head -n 1)
  fi
  old=("$src/dist" "${name:-$want} (${commit:0:7})")
}

# The Octave peers, then the Octave builds of the plug-ins in the default
# environment and with one BLAS thread (each process also timing them
# against the release's), then the .m code alone.
octave_side() {
  echo "Octave peers, one BLAS thread ..."
  OPENBLAS_NUM_THREADS=1 "${octave[@]}" "$here/octave/peers.m" \
    "$out/data" "$plugins" "$out/peers.csv" ||
    echo "the Octave peers failed; the report goes on without them"
  # The same in the default environment, for the speed-up there.
  echo "Octave peers, default environment ..."
  default_env "${octave[@]}" "$here/octave/peers.m" \
    "$out/data" "$plugins" "$out/peers_default.csv" ||
    echo "the Octave peers failed in the default environment"

  # Alternating processes, so that a slow phase of the machine does not fall
  # on one of the two only; the report keeps the fastest of all.
  local rounds=2 round
  [ -n "${BENCH_QUICK:-}" ] && rounds=1
  if have_builds "$plugins"; then
    old_builds
    local own=("${octave[@]}" "$here/octave/project_calls.m" mex "$out/data" "$plugins"
               "$root")
    for round in $(seq "$rounds"); do
      echo "Octave builds, default environment ($round of $rounds) ..."
      default_env "${own[@]}" "$out/octave_default.csv" "${old[@]}" ||
        echo "the default-environment run failed"
      echo "Octave builds, one BLAS thread ($round of $rounds) ..."
      OPENBLAS_NUM_THREADS=1 "${own[@]}" "$out/octave_one_thread.csv" "${old[@]}" ||
        echo "the one-thread run failed"
    done
  else
    echo "no Octave builds of the plug-ins in $plugins"
  fi

  echo "the .m code alone, one BLAS thread ..."
  OPENBLAS_NUM_THREADS=1 "${octave[@]}" "$here/octave/project_calls.m" m "$out/data" \
    "$plugins" "$root" "$out/fallback.csv" ||
    echo "the .m code run failed"
}

# The peak memory of one call on the two shapes of bench_memory.m, one
# process a call: the Octave builds (with one BLAS thread, and in the
# default environment, where they run on threads of their own), the .m
# code alone and the plain code.
memory_side() {
  local codes=(m plain) code fn
  if have_builds "$plugins"; then
    codes=(mex threads m plain)
  fi
  echo "function,code,peak_mb,operands_mb,seconds" > "$out/memory.csv"
  for fn in "${names[@]}"; do
    for code in "${codes[@]}"; do
      echo "peak memory: $fn, $code ..."
      local env=(env OPENBLAS_NUM_THREADS=1)
      [ "$code" = threads ] && env=(default_env)
      "${env[@]}" "${octave[@]}" "$here/octave/bench_memory.m" "$code" \
        "$fn" "$plugins" "$root" "$out/memory.csv" ||
        echo "the memory run of $fn ($code) failed"
    done
  done
}

native_side() {
  echo "native, one BLAS thread ..."
  OPENBLAS_NUM_THREADS=1 "$exe" run "$out/native.csv" all

  echo "native, the BLAS's default threads (the floor of every case) ..."
  default_env "$exe" run "$out/native_mt.csv" mt

  # Debian's single-threaded OpenBLAS build, found first through the library
  # path, for a few cases.
  local serial
  serial=$(ls -d /usr/lib/*/openblas64-serial 2>/dev/null | head -n 1 || true)
  if [ -n "$serial" ] && [ -e "$serial/libopenblas64.so.0" ]; then
    echo "native, the serial OpenBLAS build (a few cases) ..."
    LD_LIBRARY_PATH="$serial${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
      OPENBLAS_NUM_THREADS=1 "$exe" run "$out/native_serial.csv" serial
  fi
}

plot() {
  command -v gnuplot >/dev/null || return 0
  local term=pngcairo
  gnuplot -e "set terminal" 2>&1 | grep -q pngcairo || term=png
  gnuplot -e "dat='$out/plot.dat'; png='$out/gflops.png'; term='$term'" \
    "$here/plot.gp" && echo "plot: $out/gflops.png" ||
    echo "gnuplot failed: no plot"
  # A failed plot leaves no half-drawn picture behind.
  gnuplot -e "dat='$out/speed.dat'; png='$out/speed.png'; term='$term'" \
    "$here/speed.gp" && echo "plot: $out/speed.png" ||
    { rm -f "$out/speed.png"; echo "gnuplot failed: no speed-up plot"; }
}

# The machine and the date, as key lines, for the speed-up plot's caption.
machine() {
  local cpu
  cpu=$(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo | head -n 1)
  {
    echo "# cpu ${cpu:-unknown}"
    echo "# cores $(nproc)"
    echo "# date $(date +%Y-%m-%d)"
  } > "$out/machine.txt"
}

# Every Octave process from here on runs inside BENCH_ROOT, which sees the
# source tree and OUT_DIR at their own paths; the plug-ins are built there.
in_root() {
  octave=(sh "$root/tests/roots/in_root.sh" "$BENCH_ROOT" "$root" "$out" --
          "${octave[@]}")
  plugins=$out/plugins
  echo "Octave of $BENCH_ROOT: building the plug-ins into $plugins ..."
  if ! "${octave[@]}" --eval "addpath('$root'); make('$plugins')" \
       > "$out/plugins.log" 2>&1; then
    echo "the plug-ins could not be built in $BENCH_ROOT (see $out/plugins.log)"
    exit 1
  fi
}

main() {
  exe=$1
  plugins=$2
  out=$3
  here=$(cd "$(dirname "$0")" && pwd)
  root=$(cd "$here/.." && pwd)
  local start=$SECONDS
  # The plug-ins, as mex/sources.txt lists them (lines "name src...").
  mapfile -t names < <(awk '$1 !~ /^#/ && NF { print $1 }' "$root/mex/sources.txt")

  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  rm -rf "$out/data"
  rm -f "$out"/*.csv "$out"/*.png "$out"/*.dat "$out"/*.txt "$out"/*.md
  mkdir "$out/data"
  machine
  if [ -n "${BENCH_ROOT:-}" ]; then in_root; fi

  # The operands, written once for the Octave side; the native side makes
  # the same values itself. The report reads the list of cases.
  "$exe" data "$out/data"
  "$exe" cases > "$out/cases.txt"
  if [ -n "${BENCH_ROOT:-}" ] || command -v octave-cli >/dev/null; then
    octave_side
    memory_side
  else
    echo "octave-cli not found: nothing measured in Octave"
  fi
  rm -rf "$out/data" "$out/against"

  if [ -n "${BENCH_ROOT:-}" ]; then
    echo "# blas none: the Octave side alone, in $BENCH_ROOT" > "$out/native.csv"
  else
    native_side
  fi
  # The report runs in this machine's Octave, also after a run in a root.
  octave-cli --norc --quiet --no-history "$here/octave/report.m" "$out" |
    tee "$out/table.txt"
  plot
  echo "results: $out/results.csv, $out/tarvel_steps.csv, $out/table.txt," \
       "$out/results.md ($((SECONDS - start)) s)"
}

main "$@"; exit
