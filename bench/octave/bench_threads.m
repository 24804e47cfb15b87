% The BLAS thread counts worth giving the plug-ins' calls on this Octave's
% OpenBLAS, measured for the thread rule of mex/blas_threads.h:
%   octave-cli bench_threads.m ROOT DATA_DIR WORK OUT_CSV [DIR_A DIR_B]
% Builds into WORK, with ROOT's make.m, each plug-in of ROOT/mex/sources.txt
% without its thread control (NAME_free) and set_threads, then times, case
% by case and in one process, tarvel_free and kemrin_free with the BLAS set
% to each of a list of thread counts, on the benchmark's cases
% (DATA_DIR/cases.txt and the operands beside it, as "bench_native data"
% writes them); with DIR_A and DIR_B, also the plug-ins of those two
% folders (copied as NAME_a and NAME_b), which choose their own counts,
% and for scale tv_chain at rx1 >= 64, all at the host's count. Every case
% alternates its variants, in a fresh random order each round; each figure
% is the fastest round. Appends to OUT_CSV lines
% fn,rx1,rc1,n_or_q1,rc2_or_q2,rx2,flops,variant,us, where variant is a
% thread count, a, b or chain (us the time of one call), or maxrel (us
% then the largest difference between tarvel_free's results on one thread
% and on the host's count, relative to the largest element). BENCH_QUICK
% set: fewer rounds, and of the cases tarvel's with n = 4 and kemrin's
% without 16 x 16 blocks; BENCH_RX="64 128" only tarvel's cases with those
% rx1; BENCH_KEMRIN=0 no kemrin.
addpath (fileparts (mfilename ("fullpath")));
addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "..", "tests", "shared"));
args = argv ();
root = args{1};
datadir = args{2};
work = args{3};
outfile = args{4};
dirs = {};
if (numel (args) >= 6)
  dirs = args(5:6);
endif
quick = ! isempty (getenv ("BENCH_QUICK"));

% The plug-ins as make.m builds them for this Octave, but without their
% thread control, so that the count set beforehand is the one they run on.
% ROOT's make.m, run in ROOT, since Octave takes a make.m in the current
% folder before one on the path.
[plugins, sources] = plugin_names (root);
here = pwd ();
cd (root);
for k = 1:numel (plugins)
  make (work, [plugins{k} "_free"], sources{k}{:}, "-nothreads");
endfor
make (work, "set_threads", "bench/octave/set_threads.cpp");
cd (here);
variants = {"a", "b"}(1:numel (dirs));
for d = 1:numel (dirs)
  for k = 1:numel (plugins)
    copyfile (fullfile (dirs{d}, [plugins{k} ".mex"]),
              fullfile (work, [plugins{k} "_" variants{d} ".mex"]));
  endfor
endfor
addpath (work);

host = set_threads ();
if (host < 1)
  error ("bench_threads: the BLAS is not OpenBLAS");
endif
counts = unique ([1 2 4 6 8 12 host]);
counts = counts(counts <= host);
kcounts = unique ([1 2 host]);
kcounts = kcounts(kcounts <= host);

[~, ~, loadavg] = bench_status ();
out = fopen (outfile, "a");
fprintf (out, "# octave %s | %s | host %d | load %.2f | %s\n", version (),
         version ("-blas"), host, loadavg, strjoin (dirs, " "));
fflush (out);

% t = per_call (f, reps): the time of one of reps calls of f ().
function t = per_call (f, reps)
  tic;
  for it = 1:reps
    f ();
  endfor
  t = toc / reps;
endfunction

% best = alternate (fs, host): the fastest per-call time of each variant
% fs{k} = {count, f} (count 0: the host's), over rounds of short trials in
% a fresh random order each round, more rounds for the quicker cases; a
% variant 5 times slower than the fastest in its first call (of 1 ms or
% more) or 20 times in the first round drops out (Inf). BENCH_QUICK set: 3 rounds.
function best = alternate (fs, host)
  m = numel (fs);
  best = Inf (1, m);
  reps = ones (1, m);
  t1 = zeros (1, m);
  for k = 1:m
    set_threads (fs{k}{1} + host * (fs{k}{1} == 0));
    fs{k}{2} ();  % loads the plug-in on its first use
    t1(k) = per_call (fs{k}{2}, 1);
    reps(k) = max (1, ceil (0.005 / max (t1(k), 1e-7)));
  endfor
  rounds = 15;
  if (min (t1) > 0.2)
    rounds = 5;
  elseif (min (t1) > 0.02)
    rounds = 8;
  endif
  if (! isempty (getenv ("BENCH_QUICK")))
    rounds = 3;
  endif
  live = t1 <= 5 * min (t1) | t1 < 1e-3;
  for r = 1:rounds
    for k = randperm (m)
      if (live(k))
        set_threads (fs{k}{1} + host * (fs{k}{1} == 0));
        best(k) = min (best(k), per_call (fs{k}{2}, reps(k)));
      endif
    endfor
    if (r == 1)
      live = best <= 20 * min (best);
      best(! live) = Inf;
    endif
  endfor
  set_threads (host);
endfunction

% The codes a case is timed with, and their labels: free (a call of the
% code without thread control) at each thread count of counts, then each
% call of builds (a, b, ...) at the host's count.
function [fs, labels] = codes (counts, free, builds)
  fs = labels = {};
  for k = counts
    fs{end+1} = {k, free};
    labels{end+1} = sprintf ("%d", k);
  endfor
  for d = 1:numel (builds)
    fs{end+1} = {0, builds{d}};
    labels{end+1} = char ("a" + d - 1);
  endfor
endfunction

function row (out, fn, e, flops, label, us)
  fprintf (out, "%s,%d,%d,%d,%d,%d,%.6g,%s,%.6g\n", fn, e, flops, label, us);
  fflush (out);
endfunction

% The cases of the benchmark's table that this run takes.
cases = bench_cases (datadir);
take = true (size (cases));
tv = strcmp ({cases.fn}, "tarvel");
if (quick)
  ext = vertcat (cases.e);
  take &= ! tv | ext(:, 3)' == 4;
  take &= tv | ext(:, 3)' != 16;
endif
if (! isempty (getenv ("BENCH_RX")))
  take &= ! tv | arrayfun (@(c) any (c.e(1) == str2num (getenv ("BENCH_RX"))), cases);
endif
if (strcmp (getenv ("BENCH_KEMRIN"), "0"))
  take &= tv;
endif

for c = cases(take)
  v = bench_operands (c);
  free = str2func ([c.fn "_free"]);
  builds = cellfun (@(d) str2func ([c.fn "_" d]), variants, "uniformoutput", false);
  % kemrin's blocks go one after the other, so only a few counts matter.
  k = counts;
  if (! strcmp (c.fn, "tarvel"))
    k = kcounts;
  endif
  [fs, labels] = codes (k, @() free (v{:}),
                        cellfun (@(f) @() f (v{:}), builds, "uniformoutput", false));
  if (strcmp (c.fn, "tarvel") && c.e(1) >= 64)
    fs{end+1} = {0, @() tv_chain(v{:}, 1)};
    labels{end+1} = "chain";
  endif
  best = alternate (fs, host);
  for j = 1:numel (fs)
    row (out, c.fn, c.e, c.flops, labels{j}, best(j) * 1e6);
  endfor
  if (strcmp (c.fn, "tarvel"))
    % How far the host's count moves the result from one thread's.
    set_threads (1);
    Y1 = free (v{:});
    set_threads (host);
    Yh = free (v{:});
    row (out, c.fn, c.e, c.flops, "maxrel",
         max (abs (Yh(:) - Y1(:))) / max (abs (Y1(:))));
  endif
endfor
fclose (out);
