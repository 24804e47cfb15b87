% The BLAS thread counts worth giving the plug-ins' calls on this Octave's
% OpenBLAS, measured for the thread rule of mex/blas_threads.h:
%   octave-cli bench_threads.m ROOT WORK OUT_CSV [DIR_A DIR_B]
% Builds into WORK tarvel and kemrin without any thread control (tvfree,
% kmfree) and set_threads, then times, case by case and in one process,
% tvfree and kmfree with the BLAS set to each of a list of thread counts,
% tarvel at rx = 16 to 256 with rc = 2 to 32 (n = 4) and kemrin at the
% benchmark's sizes; with DIR_A and DIR_B, also the plug-ins of those two
% folders (copied as tv_a, km_a, tv_b, km_b), which choose their own counts,
% and for scale tv_chain, all at the host's count. Every case alternates
% its variants, in a fresh random order each round; each figure is the
% fastest round. Appends to OUT_CSV lines
% fn,rx1,rc1,n_or_q1,rc2_or_q2,rx2,flops,variant,us, where variant is a
% thread count, a, b or chain (us the time of one call), or maxrel (us
% then the largest difference between tvfree's results on one thread and
% on the host's count, relative to the largest element). BENCH_QUICK set:
% fewer rounds and cases; BENCH_RX="64 128" only those rx; BENCH_KEMRIN=0
% no kemrin.
addpath (fileparts (mfilename ("fullpath")));
args = argv ();
root = args{1};
work = args{2};
outfile = args{3};
dirs = {};
if (numel (args) >= 5)
  dirs = args(4:5);
endif
quick = ! isempty (getenv ("BENCH_QUICK"));

if (! exist (work, "dir"))
  mkdir (work);
endif
% The plug-ins as make.m builds them for this Octave, but without
% -DBLAS_THREADS, so that the count set beforehand is the one they run on.
libs = {};
for v = {"LAPACK_LIBS", "BLAS_LIBS", "FLIBS"}
  libs = [libs, strsplit(strtrim (mkoctfile ("-p", v{1})))];
endfor
libs = libs(! cellfun (@isempty, libs));
map = ["-Wl,--version-script=" fullfile(root, "mex", "octave.map")];
builds = {"tvfree", {"mex/tarvel.cpp", "kernels/tarvel_kernel.cpp"}
          "kmfree", {"mex/kemrin.cpp", "kernels/kemrin_kernel.cpp"}
          "set_threads", {"bench/octave/set_threads.cpp"}};
for b = 1:rows (builds)
  src = cellfun (@(s) fullfile (root, s), builds{b, 2}, "UniformOutput", false);
  [text, status] = mkoctfile ("--mex", "-DOCTAVE_MEX", "-DTILED_TRANSPOSE", "-s",
                              map, "-o",
                              fullfile (work, [builds{b, 1} ".mex"]), src{:},
                              libs{:});
  if (status != 0)
    error ("bench_threads: building %s failed: %s", builds{b, 1}, text);
  endif
endfor
names = {"tv_a", "km_a"; "tv_b", "km_b"};
for d = 1:numel (dirs)
  copyfile (fullfile (dirs{d}, "tarvel.mex"), fullfile (work, [names{d, 1} ".mex"]));
  copyfile (fullfile (dirs{d}, "kemrin.mex"), fullfile (work, [names{d, 2} ".mex"]));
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

rand ("seed", 7);
rxs = [16 32 64 96 120 128 192 250 256];
rcs = [2 4 8 16 32];
if (quick)
  rxs = [16 64 128 256];
  rcs = [2 8 32];
endif
if (! isempty (getenv ("BENCH_RX")))
  rxs = str2num (getenv ("BENCH_RX"));
endif
n = 4;
for rx = rxs
  for rc = rcs
    A = rand (rx, rx, rc) - 0.5;
    C = rand (rc, n, rc) - 0.5;
    x = rand (rx, n, rx) - 0.5;
    flops = 2 * n * (rx^3 * rc + rx^2 * rc^2 + rx^3 * rc);
    h = cellfun (@str2func, names(1:numel (dirs), 1), "uniformoutput", false);
    [fs, labels] = codes (counts, @() tvfree(A, C, x),
                          cellfun (@(f) @() f(A, C, x), h, "uniformoutput", false));
    if (rx >= 64)
      fs{end+1} = {0, @() tv_chain(A, C, x, 1)};
      labels{end+1} = "chain";
    endif
    best = alternate (fs, host);
    for k = 1:numel (fs)
      row (out, "tarvel", [rx rc n rc rx], flops, labels{k}, best(k) * 1e6);
    endfor
    % How far the host's count moves the result from one thread's.
    set_threads (1);
    Y1 = tvfree (A, C, x);
    set_threads (host);
    Yh = tvfree (A, C, x);
    row (out, "tarvel", [rx rc n rc rx], flops, "maxrel",
         max (abs (Yh(:) - Y1(:))) / max (abs (Y1(:))));
  endfor
endfor

% kemrin at the benchmark's sizes, diagonally dominant blocks.
rx1s = [2 8 32 128];
if (strcmp (getenv ("BENCH_KEMRIN"), "0"))
  rx1s = [];
endif
for rx1 = rx1s
  for rc1 = [2 8]
    for q = [4 16 64]
      if (quick && q == 16)
        continue;
      endif
      A = rand (rx1, rx1, rc1) + repmat (rx1 * eye (rx1), [1 1 rc1]);
      C = rand (rc1, q, q) + 1;
      r = rand (rx1, q, q);
      flops = q * q * (2 * rx1^2 * rc1 + 2/3 * rx1^3 + 3/2 * rx1^2 - rx1/6);
      h = cellfun (@str2func, names(1:numel (dirs), 2), "uniformoutput", false);
      [fs, labels] = codes (kcounts, @() kmfree(A, C, r),
                            cellfun (@(f) @() f(A, C, r), h, "uniformoutput", false));
      best = alternate (fs, host);
      for k = 1:numel (fs)
        row (out, "kemrin", [rx1 rc1 q q 0], flops, labels{k}, best(k) * 1e6);
      endfor
    endfor
  endfor
endfor
fclose (out);
