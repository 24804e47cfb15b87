% What an Octave user gets from this project: the per-call time of each
% plug-in that mex/sources.txt lists, as the user's path finds it, on the
% operands the native benchmarks use, and what loading it does to the
% process.
%   octave-cli project_calls.m MODE DATA_DIR PLUGIN_DIR ROOT OUT_CSV [OLD_DIR NAME]
% MODE mex: the Octave builds of the plug-ins in PLUGIN_DIR. MODE m: the .m
% code alone, ROOT/dist/tarvel.m, ROOT/dist/kemrin.m and ROOT/dist/private
% copied into a fresh temporary folder without plug-ins. The BLAS threading
% is whatever the environment of the process says.
%
% Appends to OUT_CSV (several runs may share it): key lines saying what
% ran (# octave, # env, # code, # load), then function,index,call,us,maxrel
% per case (maxrel against the peer code tv_chain or km_loop, relative to
% the largest element), and "# probe function stage threads vmsize_kb"
% lines: this process's thread count and address space before anything
% touches the function (which() already loads a plug-in), after its first
% call (on case 0) and after all its timed calls. A case expected to take more than a limit a call (10 s, 3 s with
% BENCH_QUICK), scaling the largest smaller case timed by flops, is not run;
% its line says function,index,skipped,us,0 with the expected time.
%
% OLD_DIR, given with MODE mex, holds the Octave builds of release NAME
% ("# against NAME"). Their copies, renamed NAME_old.mex after each
% plug-in, are then timed in this same process against the plug-ins
% of PLUGIN_DIR, case by case in turn and both through a function handle,
% with tarvel's plain chain tv_chain beside them, after everything above,
% so that what they load changes none of the probes; then the sweep, tarvel
% and kemrin in turn as a solver calls them (bench_against.m).
addpath (fileparts (mfilename ("fullpath")));

args = argv ();
mode = args{1};
datadir = args{2};
plugdir = args{3};
root = args{4};
outfile = args{5};
olddir = "";
if (numel (args) >= 7)
  olddir = args{6};
  against = args{7};
endif
limit = 10;
if (! isempty (getenv ("BENCH_QUICK")))
  limit = 3;
endif

% The implementation under test first on the path, as the Octave tests
% put it there (use_host, shared with them).
addpath (fullfile (root, "tests", "shared"));
plugins = plugin_names (root);
tmp = use_host (mode, plugdir, root);
if (strcmp (mode, "mex"))
  where = plugdir;
  ext = ".mex";
else
  where = tmp;
  ext = ".m";
endif

env = sprintf ("OPENBLAS_NUM_THREADS=%s OMP_NUM_THREADS=%s",
               getenv ("OPENBLAS_NUM_THREADS"), getenv ("OMP_NUM_THREADS"));
[~, ~, loadavg] = bench_status ();
out = fopen (outfile, "a");
fprintf (out, "# octave %s\n# env %s\n# code %s%s\n# load %.2f\n", version (),
         env, fullfile (where, plugins{1}), ext, loadavg);
fprintf (out, "function,index,call,us,maxrel\n");

cases = bench_cases (datadir);
% Each function's plain code, which its results are checked against.
plain = struct ("tarvel", @tv_chain, "kemrin", @km_loop);
for fn = plugins
  mine = cases(strcmp ({cases.fn}, fn{1}));
  own = @(a, b, c, reps) bench_own (fn{1}, a, b, c, reps);
  peer = plain.(fn{1});
  [threads, vm] = bench_status ();
  fprintf (out, "# probe %s before %d %d\n", fn{1}, threads, vm);
  % The implementation meant must be the one that runs.
  want = canonicalize_file_name (fullfile (where, [fn{1} ext]));
  if (isempty (want) || ! strcmp (canonicalize_file_name (which (fn{1})), want))
    error ("project_calls.m: %s would run '%s', not %s%s", fn{1}, which (fn{1}),
           fullfile (where, fn{1}), ext);
  endif
  v = bench_operands (mine(1));
  own (v{:}, 1);
  [threads, vm] = bench_status ();
  fprintf (out, "# probe %s first %d %d\n", fn{1}, threads, vm);
  t = flops = [];
  for c = mine
    expect = bench_predicted (t, flops, c.flops);
    if (expect > limit)
      fprintf (out, "%s,%d,skipped,%.6g,0\n", c.fn, c.idx, expect * 1e6);
      continue;
    endif
    v = bench_operands (c);
    [us, Y] = bench_timed (own, v);
    [~, R] = peer (v{:}, 1);
    fprintf (out, "%s,%d,call,%.6g,%.3g\n", c.fn, c.idx, us,
             bench_maxrel (Y, R));
    fflush (out);
    t(end+1) = us / 1e6;
    flops(end+1) = c.flops;
  endfor
  [threads, vm] = bench_status ();
  fprintf (out, "# probe %s runs %d %d\n", fn{1}, threads, vm);
endfor
if (! isempty (olddir))
  fprintf (out, "# against %s\n", against);
  bench_against (plugins, cases, olddir, limit, out);
endif
fclose (out);
if (! isempty (tmp))
  confirm_recursive_rmdir (false);
  rmdir (tmp, "s");
endif
