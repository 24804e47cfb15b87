% The report on a benchmark run: reads the records the runs wrote into
% OUT_DIR (function,index,code,us,maxrel lines and "# key value" lines),
% keeps the fastest time and the largest maxrel of each key, prints the
% tables and the targets (kept as table.txt), and writes
% results.csv, tarvel_steps.csv, plot.dat and speed.dat (drawn by plot.gp
% and speed.gp) and results.md. How to read it: bench/README.md.
%   octave-cli report.m OUT_DIR

% The readers, the formatters and the targets' counter, then the cases
% (bench_cases.m) from the same folder.
here = fileparts (mfilename ("fullpath"));
source (fullfile (here, "report_parts.m"));
addpath (here);

% ---------------------------------------------------------------------------
out = argv (){1};
files = {"native", "native"; "native_mt", "native_mt"; "native_serial", "native_serial";
         "peers", "peers"; "peers_default", "peers_default";
         "octave_one", "octave_one_thread"; "octave_default", "octave_default";
         "mcode", "fallback"};
for k = 1:rows (files)
  in.(files{k, 1}) = records (fullfile (out, [files{k, 2} ".csv"]));
endfor
in.machine = records (fullfile (out, "machine.txt"));
if (! in.native.have)
  error ("report: no %s", fullfile (out, "native.csv"));
endif
R = arrayfun (@(c) make_row (c, in), bench_cases (out))';
% The functions, in the order of the list of cases.
fns = unique ({R.fn}, "stable");
isT = strcmp ({R.fn}, "tarvel")';
rate = @(n, us) 2 * n^3 / us / 1e3;
peak = rate (2000, at (in.native, "peak", 2000, "dgemm")(1));

printf ("How to read this report: bench/README.md (\"How to read the figures\", \"Targets\")\n\n");
for k = 1:rows (files)
  if (in.(files{k, 1}).have)
    printf ("%-19s %s\n", [files{k, 2} ":"], about_of (in.(files{k, 1})));
  endif
endfor
printf ("peak: dgemm 2000x2000, one thread: %s GFLOP/s (256: %s, 64: %s)\n", show (peak, "%.1f"),
        show (rate (256, at (in.native, "peak", 256, "dgemm")(1)), "%.1f"),
        show (rate (64, at (in.native, "peak", 64, "dgemm")(1)), "%.1f"));

for fn = fns
  F = R(strcmp ({R.fn}, fn{1}));
  printf ("\n%s: the native call against its floor; the peers and the Octave builds in Octave\n", fn{1});
  table (F, {"case", "floor_us", "call_us", "c/f", "host_us", "GFLOP/s", "peak", "peer_us", ...
             "peer", "one_us", "default_us", "d/1", "thr_x", "oct_x", "fallback_us", "p/fb"},
         [-34 9 9 6 7 7 5 9 -8 9 10 5 6 6 11 6],
         {"", "%.4g", "%.4g", "%.3f", "%.2f", "%.3g", "%.0f%%", "%.4g", "", "", "", "%.2f", ...
          "%.2f", "%.2f", "", "%.2f"},
         {"name", "floor", "call", @(r) r.call / r.floor, "host", @(r) r.flops / r.call / 1e3, ...
          @(r) 100 * r.flops / r.call / 1e3 / peak, "peer", "peer_code", ...
          @(r) timed(r.oct_one, r.skip_one), @(r) timed(r.oct_default, r.skip_default), ...
          @(r) r.oct_default / r.oct_one, "thr_x", "oct_x", @(r) timed(r.mcode, r.skip_mcode), ...
          @(r) r.peer / r.mcode});
endfor

% Threads and address space around each plug-in, from the probe key lines
% (the first of each function and stage).
printf ("\nThreads and address space (VmSize MiB) of the octave-cli process: before / first / runs\n");
for env = {"octave_default", "octave_one"}
  p = key_all (in.(env{1}), "probe");
  for fn = fns
    s = {};
    for stage = {"before", "first", "runs"}
      k = find (strncmp (p, [fn{1} " " stage{1} " "], numel ([fn{1} stage{1}]) + 2), 1);
      s(end+1, :) = {"-", "-"};
      if (! isempty (k))
        s(end, :) = strsplit (p{k})(3:4);
        s{end, 2} = sprintf ("%.0f", str2double (s{end, 2}) / 1024);
      endif
    endfor
    printf ("%-15s %-7s %-20s %s\n", env{1}, fn{1}, strjoin (s(:, 1)', " / "), strjoin (s(:, 2)', " / "));
    threads.(env{1}).(fn{1}) = str2double (s(:, 1));
  endfor
endfor

% The release the builds were timed against (the first word of its key,
% its name), and the sweep (not a case: a row of its own for the targets).
was = [cellfun(@strtok, [key_all(in.octave_default, "against"), ...
                         key_all(in.octave_one, "against")], "uniformoutput", false), ...
       {"the earlier release"}]{1};
S = R(1);
for f = fieldnames (S)'
  S.(f{1}) = NaN;
endfor
S.fn = "sweep";
S.name = S.label = "10 x (tarvel rx 128, kemrin rx1 128 16x16)";
S.e = zeros (1, 5);
S.rx = 0;
for env = {"one", "default"}
  rec = in.(["octave_" env{1}]);
  S.(["now_" env{1}]) = at (rec, "sweep", 0, "new")(1);
  S.(["old_" env{1}]) = at (rec, "sweep", 0, "old")(1);
  S.(["old_err_" env{1}]) = at (rec, "sweep", 0, "old")(2);
  S.(["cpu_" env{1}]) = at (rec, "sweep", 0, "new_cpu")(1);
  S.(["old_cpu_" env{1}]) = at (rec, "sweep", 0, "old_cpu")(1);
endfor
if (any (! isnan ([R.old_one, R.old_default])))
  printf (["\nAgainst release %s's Octave builds and tv_chain, timed in turn in the same ", ...
           "processes: x = %s / now, c/n = tv_chain / now; cpu = processor time of all ", ...
           "threads / wall time, of now and of %s (default environment)\n"], was, was, was);
  RS = [R; S];
  cols = {"name", "now_one", "old_one", @(r) r.old_one / r.now_one, ...
          @(r) r.chain_one / r.now_one, "now_default", "old_default", ...
          @(r) r.old_default / r.now_default, @(r) r.chain_default / r.now_default, ...
          "cpu_default", "old_cpu_default"};
  table (RS, {"case", "one_us", [was "_us"], "x", "c/n", "def_us", [was "_us"], "x", "c/n", ...
              "cpu", ["cpu_" was]}, [-42 9 9 5 5 9 9 5 5 5 9],
         {"", "%.4g", "%.4g", "%.2f", "%.2f", "%.4g", "%.4g", "%.2f", "%.2f", "%.1f", "%.1f"}, cols);
endif

% tarvel's floor by step (each timed alone over all slices), and by
% scratch placement on the focus case.
steps = strsplit (key_of (in.native, "steps"));
steps = steps(! cellfun (@isempty, steps));
fid = fopen (fullfile (out, "tarvel_steps.csv"), "w");
fprintf (fid, "case,step,us,share\n");
if (! isempty (steps))
  printf ("\ntarvel: the floor by step, share of the sum of the steps\n%-34s", "case");
  printf (" %8s", steps{:}, "sum_us", "floor_us");
  printf ("\n");
endif
for r = R(isT & ! isempty (steps))'
  us = cellfun (@(s) at (in.native, "tarvel", r.idx, s)(1), steps);
  printf ("%-34s", r.name);
  for k = 1:numel (steps)
    printf (" %7s%%", show (100 * us(k) / sum (us), "%.1f"));
    fprintf (fid, "%s,%s,%s,%s\n", r.name, steps{k}, show (us(k), "%.4g", ""), show (us(k) / sum (us), "%.4f", ""));
  endfor
  printf (" %8s %8s\n", show (sum (us), "%.4g"), show (r.floor, "%.4g"));
endfor
fclose (fid);
focus = str2double (key_of (in.native, "focus"));
places = [{""}, strcat("@", strsplit (key_of (in.native, "places")))];
if (! isnan (focus) && ! isnan (at (in.native, "tarvel", focus, ["floor" places{end}])(1)))
  printf ("\ntarvel at %s: the floor and its steps (us) by scratch placement\n%-9s %9s", R(focus + 1).name, "scratch", "floor");
  printf (" %9s", steps{:});
  for p = places
    printf ("\n%-9s", [p{1}(2:end) repmat("kernel", 1, isempty (p{1}))]);
    printf (" %9s", cellfun (@(s) show (at (in.native, "tarvel", focus, [s p{1}])(1), "%.1f"),
                             [{"floor"}, steps], "uniformoutput", false){:});
  endfor
  printf ("\n");
endif

% The same benchmarks with the BLAS's default threads and on the serial
% build: all the serial run timed, and all but the floors of the other
% (those are thr_x in the tables above).
if (in.native_mt.have || in.native_serial.have)
  printf ("\nBLAS threading and build: the same benchmarks, us; ratio = one thread / the other\n");
  printf ("%-50s %12s %12s %8s %12s %8s\n", "benchmark", "one thread", "threads", "ratio", "serial", "ratio");
  mt = keys (in.native_mt.t);
  names = union (keys (in.native_serial.t), mt(cellfun (@isempty, regexp (mt, ",floor$"))));
  for k = names
    f = strsplit (k{1}, ",");
    i = find (strcmp ({R.fn}, f{1}) & [R.idx] == str2double (f{2}));
    what = [f{1} " " f{3} " " f{2}];
    if (! isempty (i))
      what = [f{1} " " f{3} " " R(i).name];
    endif
    t = cellfun (@(rec) at (rec, f{1}, str2double (f{2}), f{3})(1), {in.native, in.native_mt, in.native_serial});
    printf ("%-50s %12s %12s %8s %12s %8s\n", what, show (t(1), "%.4g"), show (t(2), "%.4g"),
            show (t(1) / t(2), "%.2f"), show (t(3), "%.4g"), show (t(1) / t(3), "%.2f"));
  endfor
endif

% results.csv, one row per case.
fid = fopen (fullfile (out, "results.csv"), "w");
fprintf (fid, "%s\n", strjoin ({"function", "case", "floor_us", "call_us", "call_over_floor", ...
                                "gflops", "fraction_of_peak", "peer_us", "peer_over_plugin", ...
                                "octave_default_us", "octave_one_thread_us", ...
                                "native_threads_speedup", "fallback_us", "peer_over_fallback", ...
                                "new_default_us", "new_one_thread_us", "old_default_us", ...
                                "old_one_thread_us", "peer_default_us", ...
                                "peer_over_plugin_default", "chain_default_us", ...
                                "chain_one_thread_us", "new_default_cpu", "old_default_cpu"}, ","));
for r = R'
  gf = r.flops / r.call / 1e3;
  v = {r.floor, r.call, r.call / r.floor, gf, gf / peak, r.peer, r.peer / r.oct_one, r.oct_default, r.oct_one, ...
       r.thr_x, r.mcode, r.peer / r.mcode, r.now_default, r.now_one, r.old_default, r.old_one, ...
       r.peer_default, r.peer_default / r.oct_default, r.chain_default, r.chain_one, ...
       r.cpu_default, r.old_cpu_default};
  fmt = repmat ({"%.4g"}, size (v));
  fmt([3 5]) = {"%.4f"};
  fprintf (fid, "%s,%s%s\n", r.fn, r.name, sprintf (",%s", cellfun (@(x, f) show (x, f, ""), v, fmt, "uniformoutput", false){:}));
endfor
fclose (fid);

% plot.dat: GFLOP/s against the flops of a call, four series a function
% (a point in every block, which gnuplot needs), then the peak.
fid = fopen (fullfile (out, "plot.dat"), "w");
series = {"call", "plug-in (test host)"; "oct_one", "plug-in (Octave)";
          "peer", "fastest Octave peer"; "mcode", "fallback .m code"};
for fn = fns
  for s = series'
    fprintf (fid, "# %s %s\n", fn{1}, s{2});
    fl = col (R, "flops", fn{1});
    us = col (R, s{1}, fn{1});
    fprintf (fid, "%.6g %.6g\n", [fl, fl ./ us / 1e3](! isnan (us), :)');
    fprintf (fid, "NaN NaN\n\n\n");
  endfor
endfor
fprintf (fid, "# peak\n%.6g\n", peak);
fclose (fid);

% speed.dat: the caption, then a block a function: position, the speed-up
% over the fastest peer with one thread and in the default environment
% (NaN where not measured), the case's label.
or_unknown = @(s) [s repmat("unknown", 1, isempty (s))];
fid = fopen (fullfile (out, "speed.dat"), "w");
fprintf (fid, "# caption Speed-up of the plug-ins over the fastest plain Octave code, per case (its time / the plug-in's)\n");
fprintf (fid, "# caption %s, %s cores; Octave %s; %s\n", or_unknown (key_of (in.machine, "cpu")),
         or_unknown (key_of (in.machine, "cores")), or_unknown (key_of (in.peers, "octave")),
         or_unknown (key_of (in.machine, "date")));
fprintf (fid, "# caption BLAS: %s\n", or_unknown (key_of (in.peers, "blas")));
for fn = fns
  fprintf (fid, "# %s: x one_thread default label\n", fn{1});
  F = R(strcmp ({R.fn}, fn{1}));
  for k = 1:numel (F)
    q = [F(k).peer / F(k).oct_one, F(k).peer_default / F(k).oct_default];
    fprintf (fid, "%d %s %s \"%s\"\n", k - 1, show (q(1), "%.4g", "NaN"), show (q(2), "%.4g", "NaN"), F(k).label);
  endfor
  fprintf (fid, "\n\n");
endfor
fclose (fid);
ranges = {};
for q = {"one BLAS thread (peer_us / octave_one_thread_us):", @(r) r.peer / r.oct_one;
         "default environment (peer_default_us / octave_default_us):", @(r) r.peer_default / r.oct_default}'
  v = arrayfun (q{2}, R);
  ranges{end+1} = [q{1} range_of(v(isT), "tarvel") range_of(v(! isT), "kemrin")];
endfor
printf ("\nSpeed-up of the Octave builds over the fastest peer, over the cases (speed.dat):\n");
printf ("  %s\n", ranges{:});

% The peak memory of one call (memory.csv).
mem = {};
[fid, msg] = fopen (fullfile (out, "memory.csv"), "r");
if (fid >= 0)
  fgetl (fid);
  while (ischar (line = fgetl (fid)))
    mem(end+1, :) = strsplit (line, ",")(1:5);
  endwhile
  fclose (fid);
  printf (["\nPeak memory of one call, one BLAS thread (bench/README.md, step 5): rise of the ", ...
           "peak resident memory, and the operands with the result, MB\n"]);
  printf ("%-8s %-6s %10s %12s %9s\n", "function", "code", "peak_MB", "operands_MB", "seconds");
  printf ("%-8s %-6s %10s %12s %9s\n", mem'{:});
endif

% The targets, one table; their goals as bench/README.md states them. A
% row: the title; to which rows it applies; the value (one per
% environment of envs) and its goal; how they compare; the value's name.
anyplug = any (! isnan ([R.oct_one]));
long = @(r) r.floor >= 100;
added = @(fn) max (abs (threads.octave_default.(fn)(2:3) - threads.octave_default.(fn)(1)));
cores = str2double (key_of (in.machine, "cores"));
lowrx = @(r) strcmp (r.fn, "kemrin") && r.e(1) <= 2;
all_ = @(r) true;
one = {""};
both = {", one thread", ", default"};
ge = @(v, g) v >= g;
le = @(v, g) v <= g;
T = {"call/floor <= 1.05 where the floor takes >= 10 us, <= 1.25 elsewhere", ...
     all_, @(r) r.call / r.floor, @(r) 1.25 - 0.2 * (r.floor >= 10), le, "call / floor", one;
     ["plug-ins faster than the fastest Octave peer (tarvel 10x at rx = 4, 4x at rx = 16; ", ...
      "kemrin 10x at rx1 <= 8, 1.5x at rx1 >= 32; never slower), against the ", ...
      {"native call", "Octave build, one thread"}{1 + anyplug}], ...
     all_, @(r) r.peer / [r.call, r.oct_one](1 + anyplug), @peer_goal, ge, "peer / plug-in", one;
     ["Octave builds in the default environment within 5% of one BLAS thread or faster, ", ...
      "every case"], ...
     all_, @(r) r.oct_default / r.oct_one, @(r) 1.05, le, "default / one thread", one;
     ["tarvel keeps >= 80% of the speed-up of the BLAS's default threads where that is ", ...
      ">= 1.2x and the floor >= 100 us"], ...
     @(r) strcmp(r.fn, "tarvel") && long(r) && r.thr_x >= 1.2, ...
     @(r) r.oct_x / r.thr_x, @(r) 0.8, ge, "oct_x / thr_x", one;
     ["plug-ins add at most the machine's cores less one thread each to octave-cli, ", ...
      "their pool (default environment)"], ...
     @(r) r.idx == 0, @(r) added(r.fn), @(r) cores - 1, le, "threads added", one;
     ["the .m code alone at least as fast as the fastest peer (half as fast for kemrin ", ...
      "at rx1 <= 2), every case"], ...
     all_, @(r) r.peer / r.mcode, @(r) 1 - 0.5 * lowrx(r), ge, "peer / .m code", one;
     ["the .m code alone at least 0.4 times as fast as the fastest peer (0.2 for kemrin ", ...
      "at rx1 <= 2), every case"], ...
     all_, @(r) r.peer / r.mcode, @(r) 0.4 - 0.2 * lowrx(r), ge, "peer / .m code", one;
     ["kemrin against " was "'s Octave build, default environment (rc1 = 8): at least 5x at ", ...
      "rx1 = 128 with 256 blocks, 2x with 16, 3x at rx1 = 64 with 256, 1.8x at rx1 = 32 with ", ...
      "256 and 4096; 0.95x in every other case (0.9x at rx1 = 2)"], ...
     @(r) strcmp (r.fn, "kemrin"), @(r) r.old_default / r.now_default, @kemrin_goal, ge, ...
     [was " / now"], one;
     ["tarvel against " was "'s Octave build, default environment: at least 1.2x at ", ...
      "rx = 128 (rc = 8, n = 4), 0.95x in every other case (0.9x at rx = 4)"], ...
     @(r) strcmp (r.fn, "tarvel"), @(r) r.old_default / r.now_default, ...
     @(r) 0.95 + 0.25 * (r.rx == 128) - 0.05 * (r.e(1) == 4), ge, [was " / now"], one;
     ["with OPENBLAS_NUM_THREADS=1 within 0.95x of " was "'s time, every case"], ...
     all_, @(r) r.old_one / r.now_one, @(r) 0.95, ge, [was " / now"], one;
     ["tarvel ahead of tv_chain at rx = 64, 128 and 256 (rc = 8, n = 4), one thread and ", ...
      "default"], ...
     @(r) any(r.rx == [64 128 256]), ...
     @(r) [r.chain_one / r.now_one, r.chain_default / r.now_default], ...
     @(r) 1, @(v, g) v > g, "tv_chain / now", both};
T = cell2struct (T, {"title", "on", "val", "goal", "cmp", "what", "envs"}, 2);
[lines, summary] = count (T, R);
W = {["the sweep against " was "'s builds, default environment: at least 2.5x"], ...
     @(r) true, @(r) r.old_default / r.now_default, @(r) 2.5, ge, [was " / now"], one};
W = cell2struct (W, {"title", "on", "val", "goal", "cmp", "what", "envs"}, 2);
[wl, ws] = count (W, S);
lines = [lines, wl];
summary = [summary, ws];
printf ("\nTargets\n");
printf ("%s\n", lines{:});

% The largest difference between two codes' results, relative to the
% largest element, and when it is more than it may be.
D = {"peer and plug-in results", "peer_err", 1e-10, "results differ", "";
     "the Octave builds' results and the peer's", "oct_err", 1e-10, "results differ", "";
     "the .m code's results and the peer's", "mcode_err", 1e-10, "results differ", "";
     [was "'s results and the new build's, one thread"], "old_err_one", 0, "not the same bits", "";
     [was "'s kemrin results and the new build's, default"], "old_err_default", 0, ...
     "not the same bits", "kemrin";
     [was "'s tarvel results and the new build's, default"], "old_err_default", 1e-13, ...
     "more than rounding", "tarvel";
     "tv_chain's results and the new build's", "chain_err", 1e-10, "results differ", ""};
for d = D'
  on = R(strcmp ({R.fn}, d{5}) | isempty (d{5}));
  worst = max ([0, [on.(d{2})]]);
  printf ("largest difference between %s: %.2g%s\n", d{1}, worst, repmat (["  WARNING: " d{4}], 1, worst > d{3}));
endfor

% results.md: this run's figures as bench/results.md records them.
fid = fopen (fullfile (out, "results.md"), "w");
fprintf (fid, "### Run of %s\n\n%s, %s cores; Octave %s on %s; native dgemm peak %.1f GFLOP/s with one thread.\n",
         or_unknown (key_of (in.machine, "date")), or_unknown (key_of (in.machine, "cpu")),
         or_unknown (key_of (in.machine, "cores")), or_unknown (key_of (in.peers, "octave")),
         or_unknown (key_of (in.peers, "blas")), peak);
fprintf (fid, "Load: %s.\n\n", strjoin (cellfun (@(k) [files{k, 2} " " or_unknown(strjoin (key_all (in.(files{k, 1}), "load"), ", "))],
                                                 num2cell (1:rows (files)), "uniformoutput", false), "; "));
fprintf (fid, "- Speed-up of the Octave builds over the fastest peer (`speed.dat`), %s\n", strjoin (ranges, "; "));
C = R(isT & arrayfun (@(r) r.e(1) == r.e(5) && all (r.e([2 4]) == 8) && r.e(3) == 4, R));
[~, k] = sort (arrayfun (@(r) r.e(1), C));
for env = {"one", "one thread"; "default", "default environment"}'
  at_rx = @(code) strjoin (arrayfun (@(r) sprintf ("%s at rx = %d", show (r.([code env{1}])
                                                                         / r.(["now_" env{1}])),
                                                   r.e(1)), C(k), "uniformoutput", false), ", ");
  fprintf (fid, "- rc = 8, n = 4, %s: %s / now %s; tv_chain / now %s\n", env{2}, was,
           at_rx ("old_"), at_rx ("chain_"));
  K = R(! isT & arrayfun (@(r) r.e(2) == 8, R));
  fprintf (fid, "- kemrin, rc1 = 8, %s: %s / now %s\n", env{2}, was,
           strjoin (arrayfun (@(r) sprintf ("%s at %s", show (r.(["old_" env{1}]) / r.(["now_" env{1}])),
                                          r.label), K, "uniformoutput", false), ", "));
  fprintf (fid, "- the sweep, %s: %s / now %s (processor over wall time %s, %s's %s)\n", env{2},
           was, show (S.(["old_" env{1}]) / S.(["now_" env{1}])), show (S.(["cpu_" env{1}]), "%.1f"),
           was, show (S.(["old_cpu_" env{1}]), "%.1f"));
endfor
fprintf (fid, "- Targets:\n");
fprintf (fid, "  - %s\n", summary{:});
if (! isempty (mem))
  fprintf (fid, "\n| function | code | peak MB | operands MB | seconds |\n|---|---|---|---|---|\n");
  fprintf (fid, "| %s | %s | %s | %s | %s |\n", mem'{:});
endif
fclose (fid);
