#!/bin/sh
# The benchmark's report (bench/octave/report.m) on a small hand-made
# output folder (report/, with the list of cases from bench_native): figures
# missing, cases skipped, runs appended. Checks results.csv cells worked
# out by hand from the fixture, the picture's data and the verdicts of the
# targets; then copies of the report broken on purpose must each fail.
#   report_test.sh BENCH_NATIVE OCTAVE_CLI
set -eu
exe=$1
octave=$2
here=$(cd "$(dirname "$0")" && pwd)
report=$here/../../bench/octave/report.m
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# checks REPORT_M: runs it on a copy of the fixture in $dir and counts the
# assertions it fails in $fail.
checks() {
  dir=$work/out
  rm -rf "$dir"
  mkdir "$dir"
  cp "$here"/report/* "$dir"
  "$exe" cases > "$dir/cases.txt"
  fail=0
  "$octave" --norc --quiet --no-history "$1" "$dir" > "$dir/table.txt" 2> "$dir/errors.txt" ||
    { echo "the report failed:"; cat "$dir/errors.txt"; fail=1; return 0; }

  has results.csv "function,case,floor_us,call_us,call_over_floor,gflops,fraction_of_peak,peer_us,peer_over_plugin,octave_default_us,octave_one_thread_us,native_threads_speedup,fallback_us,peer_over_fallback,new_default_us,new_one_thread_us,old_default_us,old_one_thread_us,peer_default_us,peer_over_plugin_default,chain_default_us,chain_one_thread_us,new_default_cpu,old_default_cpu"
  # 1280 flops in 2.5 us against a peak of 40 GFLOP/s; fastest peer 100 us,
  # the one-thread build 5 us (the faster of two runs), the .m code 50 us;
  # in the default environment the fastest peer 80 us, the build 5.2 us.
  # The processor over wall time of both builds in the default environment.
  has results.csv "tarvel,rx1=4 rc1=2 n=2 rc2=2 rx2=4,2,2.5,1.2500,0.512,0.0128,100,20,5.2,5,0.8,50,2,5.2,5,5.1,4.9,80,15.38,,,1,1"
  # 432 flops; the default run skipped the case: an empty cell.
  has results.csv "kemrin,rx1=2 rc1=2 q1=4 q2=4,3,3.3,1.1000,0.1309,0.0033,20,2.857,,7,2,50,0.4,,7,,4,25,,,,,"
  # A case nothing measured.
  has results.csv "tarvel,rx1=4 rc1=2 n=4 rc2=2 rx2=4,,,,,,,,,,,,,,,,,,,,,,"
  # rx = 250 beside 256, and 120 beside 128, among the 38 tarvel and 25
  # kemrin cases.
  has results.csv "tarvel,rx1=250 rc1=8 n=4 rc2=8 rx2=250,,,,,,,,,,,,,,,,,,,,,,"
  has results.csv "tarvel,rx1=120 rc1=8 n=4 rc2=8 rx2=120,,,,,,,,,,,,,,,,,,,,,,"
  # tv_chain in the same processes as the builds against 1.2.0's: 55000 us
  # in the default environment, 95000 with one thread.
  has results.csv "tarvel,rx1=256 rc1=8 n=4 rc2=8 rx2=256,8e+04,8e+04,1.0000,27.26,0.6816,6e+04,0.6667,6e+04,9e+04,2,,,6e+04,9e+04,5e+04,8e+04,3e+04,0.5,5.5e+04,9.5e+04,,"
  rows=$(wc -l < "$dir/results.csv")
  [ "$rows" -eq 64 ] || { echo "results.csv has $rows lines, not 64"; fail=1; }

  # The picture's data, a block per function: the fastest peer over the
  # build with one thread (100 / 5, 60000 / 90000, 20 / 7) and in the
  # default environment (80 / 5.2, 30000 / 60000; kemrin's skipped), a NaN
  # where nothing was measured, every case in its place.
  has speed.dat '0 20 15.38 "rx 4, rc 2, n 2"'
  has speed.dat '1 NaN NaN "rx 4, rc 2, n 4"'
  has speed.dat '27 0.6667 0.5 "rx 256, rc 8, n 4"'
  has speed.dat '31 NaN NaN "rx 128, rc 8, n 4"'
  has speed.dat '35 NaN NaN "rx 256/32, rc 8/8, n 2"'
  has speed.dat '0 2.857 NaN "rx1 2, rc1 2, 4×4"'
  has speed.dat '23 NaN NaN "rx1 128, rc1 8, 64×64"'
  has speed.dat '24 NaN NaN "rx1 64, rc1 8, 16×16"'
  points=$(grep -c '^[0-9]' "$dir/speed.dat")
  [ "$points" -eq 63 ] || { echo "speed.dat has $points cases, not 63"; fail=1; }
  # The caption: the machine and the date of the run, Octave and its BLAS
  # as the peers recorded them.
  has speed.dat "# caption Fixture CPU 9000, 3 cores; Octave 9.9.9; 2001-02-03"
  has speed.dat "# caption BLAS: FixtureBLAS 1.0 (config: X_Y)"
  has table.txt "  one BLAS thread (peer_us / octave_one_thread_us): tarvel 0.667 to 20 (2 cases) kemrin 2.86 (1 case)"
  has table.txt "  default environment (peer_default_us / octave_default_us): tarvel 0.5 to 15.4 (2 cases) kemrin not measured"
  # The plot's data: the native call's 27.26 GFLOP/s at rx = 256.
  has plot.dat "2.18104e+09 27.263"
  # The steps of the focus case and their shares; its floor with the
  # scratch aligned to 64 bytes; the serial build beside one thread.
  has tarvel_steps.csv "rx1=256 rc1=8 n=4 rc2=8 rx2=256,copy_c,3000,0.7500"
  grep -q "^align64 *70000.0 *900.0 *2500.0$" "$dir/table.txt" ||
    { echo "table.txt lacks the placement aligned to 64 bytes"; fail=1; }
  grep -q "^tarvel call rx1=256 rc1=8 n=4 rc2=8 rx2=256 *8e+04 *4e+04 *2.00 *1e+05 *0.80$" "$dir/table.txt" ||
    { echo "table.txt lacks the threading and build row"; fail=1; }
  # The memory table.
  grep -q "^kemrin *m *24.7 *15.6 *1.8$" "$dir/table.txt" ||
    { echo "table.txt lacks the memory table"; fail=1; }

  # 5.2 <= 1.05 * 5 and 60000 <= 1.05 * 90000; kemrin's case skipped.
  has table.txt "Octave builds in the default environment within 5% of one BLAS thread or faster, every case: 2 of 2 met, 61 not measured (a dash or skip in the table)"
  # rx = 256: threads give the floor 2x, Octave keeps 1.5x < 0.8 * 2.
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256: oct_x / thr_x 0.75, goal 0.8"
  # On 3 cores each plug-in may add 2 threads: tarvel's first call adds 2,
  # kemrin's 14.
  has table.txt "plug-ins add at most the machine's cores less one thread each to octave-cli, their pool (default environment): 1 of 2 met"
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4: threads added 14, goal 2"
  # tarvel: 100 / 50 >= 1; kemrin at rx1 = 2: 20 / 50 < 0.5.
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4: peer / .m code 0.4, goal 0.5"
  # Against 1.2.0, in the same processes, as speed-ups (1.2.0's time /
  # now). Default environment: tarvel case 0 (rx = 4) at 5.1 / 5.2 (at
  # least 0.9), case 27 (rx = 256) at 50000 / 60000 (not 0.95), case 31
  # (rx = 128) at 5500 / 5000 (not 1.2); kemrin case 21 (128, 16 blocks) at
  # 1000 / 600 (not 2), case 22 (128, 256 blocks) at 10x (at least 5), case
  # 24 (64, 256 blocks) at 5000 / 1500 (at least 3). One thread: tarvel
  # case 0 at 4.9 / 5, case 15 at 1.1, case 31 at 1.04, case 27 at
  # 80000 / 90000 (not 0.95), kemrin case 0 at 4 / 7 (not 0.95). The sweep
  # at 60000 / 20000 (at least 2.5). The other figures are missing.
  has table.txt "tarvel against 1.2.0's Octave build, default environment: at least 1.2x at rx = 128 (rc = 8, n = 4), 0.95x in every other case (0.9x at rx = 4): 1 of 3 met, 35 not measured (a dash or skip in the table)"
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256: 1.2.0 / now 0.833, goal 0.95"
  has table.txt "  missed: tarvel rx1=128 rc1=8 n=4 rc2=8 rx2=128: 1.2.0 / now 1.1, goal 1.2"
  has table.txt "kemrin against 1.2.0's Octave build, default environment (rc1 = 8): at least 5x at rx1 = 128 with 256 blocks, 2x with 16, 3x at rx1 = 64 with 256, 1.8x at rx1 = 32 with 256 and 4096; 0.95x in every other case (0.9x at rx1 = 2): 2 of 3 met, 22 not measured (a dash or skip in the table)"
  has table.txt "  missed: kemrin rx1=128 rc1=8 q1=4 q2=4: 1.2.0 / now 1.67, goal 2"
  has table.txt "with OPENBLAS_NUM_THREADS=1 within 0.95x of 1.2.0's time, every case: 3 of 5 met, 58 not measured (a dash or skip in the table)"
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256: 1.2.0 / now 0.889, goal 0.95"
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4: 1.2.0 / now 0.571, goal 0.95"
  has table.txt "the sweep against 1.2.0's builds, default environment: at least 2.5x: 1 of 1 met"
  # tv_chain: 1200 > 1000 at rx = 64 and 95000 > 90000 at 256 with one
  # thread, 55000 < 60000 at 256 by default; three figures missing.
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256, default: tv_chain / now 0.917, goal 1"
  has table.txt "tarvel ahead of tv_chain at rx = 64, 128 and 256 (rc = 8, n = 4), one thread and default: 2 of 3 met, 3 not measured (a dash or skip in the table)"
  # With one thread the results must be the same bits, and kemrin's in the
  # default environment too: 1e-16 is a warning; tarvel's 2e-15 by default
  # is within rounding.
  has table.txt "largest difference between 1.2.0's results and the new build's, one thread: 1e-16  WARNING: not the same bits"
  has table.txt "largest difference between 1.2.0's kemrin results and the new build's, default: 1e-16  WARNING: not the same bits"
  has table.txt "largest difference between 1.2.0's tarvel results and the new build's, default: 2e-15"
  has table.txt "largest difference between tv_chain's results and the new build's: 3e-15"
  # ... and 0.40 is above the bar of 0.2 there, so both cases clear the bar.
  has table.txt "the .m code alone at least 0.4 times as fast as the fastest peer (0.2 for kemrin at rx1 <= 2), every case: 2 of 2 met, 61 not measured (a dash or skip in the table)"
  grep -q "^rx1=2 rc1=2 q1=4 q2=4 .* skip " "$dir/table.txt" ||
    { echo "table.txt does not show kemrin's skipped case"; fail=1; }
  # The run's figures for bench/results.md.
  has results.md "- the sweep, default environment: 1.2.0 / now 3 (processor over wall time 7.5, 1.2.0's 1.9)"
  has results.md "  - tarvel ahead of tv_chain at rx = 64, 128 and 256 (rc = 8, n = 4), one thread and default: 2 of 3 met, 3 not measured (a dash or skip in the table)"
}

has() {
  if ! grep -qxF -- "$2" "$dir/$1"; then
    echo "$1 lacks the line: $2"
    fail=1
  fi
}

checks "$report"
[ "$fail" -eq 0 ] || { cat "$dir/table.txt"; exit 1; }

# Copies of the report broken on purpose, each of which the checks above
# must catch: the slowest run kept in place of the fastest; tarvel's 1.2x
# asked at rx = 64 in place of 128; a skipped case shown as not measured;
# the one-thread results of 1.2.0 allowed to differ, and kemrin's in the
# default environment.
n=0
for edit in 's/min(us(1), was(1))/max(us(1), was(1))/' \
            's/0.25 \* (r.rx == 128)/0.25 * (r.rx == 64)/' \
            's/s = "skip";/s = "-";/' \
            's/"old_err_one", 0,/"old_err_one", 1e-10,/' \
            's/"old_err_default", 0,/"old_err_default", 1e-10,/'; do
  n=$((n + 1))
  mkdir -p "$work/broken$n"
  # The edit applies to the report or to the functions it sources.
  for f in report.m report_parts.m; do
    sed "$edit" "$(dirname "$report")/$f" > "$work/broken$n/$f"
  done
  if cmp -s "$work/broken$n/report.m" "$report" &&
     cmp -s "$work/broken$n/report_parts.m" "$(dirname "$report")/report_parts.m"; then
    echo "broken copy $n ($edit) is the report itself"
    exit 1
  fi
  cp "$(dirname "$report")/bench_cases.m" "$work/broken$n/"
  checks "$work/broken$n/report.m" > /dev/null
  [ "$fail" -ne 0 ] || { echo "broken copy $n ($edit) passed the checks"; exit 1; }
done
echo "the report passes; its $n broken copies fail"
