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

  has results.csv "function,case,floor_us,call_us,call_over_floor,gflops,fraction_of_peak,peer_us,peer_over_plugin,octave_default_us,octave_one_thread_us,native_threads_speedup,fallback_us,peer_over_fallback,new_default_us,new_one_thread_us,old_default_us,old_one_thread_us,peer_default_us,peer_over_plugin_default,chain_default_us,chain_one_thread_us"
  # 1280 flops in 2.5 us against a peak of 40 GFLOP/s; fastest peer 100 us,
  # the one-thread build 5 us (the faster of two runs), the .m code 50 us;
  # in the default environment the fastest peer 80 us, the build 5.2 us.
  has results.csv "tarvel,rx1=4 rc1=2 n=2 rc2=2 rx2=4,2,2.5,1.2500,0.512,0.0128,100,20,5.2,5,0.8,50,2,5.2,5,5.1,4.9,80,15.38,,"
  # 432 flops; the default run skipped the case: an empty cell.
  has results.csv "kemrin,rx1=2 rc1=2 q1=4 q2=4,3,3.3,1.1000,0.1309,0.0033,20,2.857,,7,2,50,0.4,,7,,4,25,,,"
  # A case nothing measured.
  has results.csv "tarvel,rx1=4 rc1=2 n=4 rc2=2 rx2=4,,,,,,,,,,,,,,,,,,,,"
  # rx = 250 beside 256, and 120 and 128, among the 38 tarvel and 24
  # kemrin cases.
  has results.csv "tarvel,rx1=250 rc1=8 n=4 rc2=8 rx2=250,,,,,,,,,,,,,,,,,,,,"
  has results.csv "tarvel,rx1=120 rc1=8 n=4 rc2=8 rx2=120,,,,,,,,,,,,,,,,,,,,"
  # tv_chain in the same processes as the builds against 1.1.1's: 55000 us
  # in the default environment, 95000 with one thread.
  has results.csv "tarvel,rx1=256 rc1=8 n=4 rc2=8 rx2=256,8e+04,8e+04,1.0000,27.26,0.6816,6e+04,0.6667,6e+04,9e+04,2,,,6e+04,9e+04,5e+04,8e+04,3e+04,0.5,5.5e+04,9.5e+04"
  rows=$(wc -l < "$dir/results.csv")
  [ "$rows" -eq 63 ] || { echo "results.csv has $rows lines, not 63"; fail=1; }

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
  points=$(grep -c '^[0-9]' "$dir/speed.dat")
  [ "$points" -eq 62 ] || { echo "speed.dat has $points cases, not 62"; fail=1; }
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
  has table.txt "Octave builds in the default environment within 5% of one BLAS thread or faster, every case: 2 of 2 met, 60 not measured (a dash or skip in the table)"
  # rx = 256: threads give the floor 2x, Octave keeps 1.5x < 0.8 * 2.
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256: oct_x / thr_x 0.75, goal 0.8"
  # kemrin gains nothing where its floor takes 100 us or more (0.375x at
  # case 12; case 0's 2x in 3 us does not count), and its first call adds
  # 14 threads.
  has table.txt "plug-ins that gain nothing from threads add no thread to octave-cli (default environment): 0 of 1 met"
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4: threads added 14, goal 0"
  # tarvel: 100 / 50 >= 1; kemrin at rx1 = 2: 20 / 50 < 0.5.
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4: peer / .m code 0.4, goal 0.5"
  # Against 1.1.1, in the same processes, as speed-ups (1.1.1's time /
  # now): tarvel case 0 at 4.9 / 5 and 5.1 / 5.2 (at least 0.9), case 15
  # (rx = 64) at 1100 / 1000 (at least 1.05), case 31 (rx = 128) at
  # 5200 / 5000 (not), case 27 (rx = 256) at 80000 / 90000 and
  # 50000 / 60000 (not 1.2), kemrin case 0 at 4 / 7 (not 0.9); the other
  # figures are missing.
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256, one thread: 1.1.1 / now 0.889, goal 1.2"
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256, default: 1.1.1 / now 0.833, goal 1.2"
  has table.txt "  missed: tarvel rx1=128 rc1=8 n=4 rc2=8 rx2=128, one thread: 1.1.1 / now 1.04, goal 1.05"
  has table.txt "  missed: kemrin rx1=2 rc1=2 q1=4 q2=4, one thread: 1.1.1 / now 0.571, goal 0.9"
  has table.txt "Octave builds against 1.1.1's, one thread and default: at least 1.2x at rx = 256, 1.05x at rx = 64 and 128 (tarvel, rc = 8, n = 4), 0.9x in every other case: 3 of 7 met, 117 not measured (a dash or skip in the table)"
  # tv_chain: 1200 > 1000 at rx = 64 and 95000 > 90000 at 256 with one
  # thread, 55000 < 60000 at 256 by default; three figures missing.
  has table.txt "  missed: tarvel rx1=256 rc1=8 n=4 rc2=8 rx2=256, default: tv_chain / now 0.917, goal 1"
  has table.txt "tarvel ahead of tv_chain at rx = 64, 128 and 256 (rc = 8, n = 4), one thread and default: 2 of 3 met, 3 not measured (a dash or skip in the table)"
  # With one thread the results must be the same bits: 1e-16 is a warning.
  has table.txt "largest difference between 1.1.1's results and the new build's, one thread: 1e-16  WARNING: not the same bits"
  has table.txt "largest difference between 1.1.1's results and the new build's, default: 2e-15"
  has table.txt "largest difference between tv_chain's results and the new build's: 3e-15"
  # ... and 0.40 is above the bar of 0.2 there, so both cases clear the bar.
  has table.txt "the .m code alone at least 0.4 times as fast as the fastest peer (0.2 for kemrin at rx1 <= 2), every case: 2 of 2 met, 60 not measured (a dash or skip in the table)"
  grep -q "^rx1=2 rc1=2 q1=4 q2=4 .* skip " "$dir/table.txt" ||
    { echo "table.txt does not show kemrin's skipped case"; fail=1; }
  # The run's figures for bench/results.md.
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
# must catch: the slowest run kept in place of the fastest; 1.05x asked of
# rx = 64 alone; a skipped case shown as not measured; the one-thread
# results of 1.1.1 allowed to differ.
n=0
for edit in 's/min(us(1), was(1))/max(us(1), was(1))/' \
            's/any(r.rx == \[64 128\])/any(r.rx == [64])/' \
            's/s = "skip";/s = "-";/' \
            's/"v111_err_one", 0,/"v111_err_one", 1e-10,/'; do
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
