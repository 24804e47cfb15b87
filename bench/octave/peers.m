% The Octave peers: the fastest code a user would write for tarvel and
% kemrin without the plug-ins, timed in octave-cli on the operands the native
% benchmarks use.
%   octave-cli peers.m DATA_DIR PLUGIN_DIR OUT_CSV
% Writes one line per case and code: function,index,code,us,maxrel (maxrel:
% largest difference from the result of the Octave build of the plug-in, or
% from the first peer's when there is none, relative to the largest
% element), after the key lines # octave, # blas, # against (the plug-in
% the results are checked against) and # load. The plug-ins themselves are
% timed by project_calls.m.
addpath (fileparts (mfilename ("fullpath")));
addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "..", "tests", "shared"));

args = argv ();
datadir = args{1};
plugdir = args{2};
outfile = args{3};

% The Octave builds of every plug-in of mex/sources.txt, or none.
plugins = plugin_names ();
have = all (cellfun (@(fn) exist (fullfile (plugdir, [fn ".mex"]), "file"), plugins));
if (have)
  addpath (plugdir);
  have = all (cellfun (@(fn) exist (fn) == 3, plugins));
endif

where = "none";
if (have)
  where = which (plugins{1});
endif
[~, ~, loadavg] = bench_status ();
out = fopen (outfile, "w");
blas = strtrim (strrep (version ("-blas"), "\n", " "));
fprintf (out, "# octave %s\n# blas %s\n# against %s\n# load %.2f\n", version (),
         blas, where, loadavg);
fprintf (out, "function,index,code,us,maxrel\n");

for c = bench_cases (datadir)
  v = bench_operands (c);
  if (strcmp (c.fn, "tarvel"))
    codes = {"chain", @tv_chain; "assemble", @tv_assemble; "loops", @tv_loops};
    own = @(a, b, c, reps) bench_own ("tarvel", a, b, c, reps);
  else
    codes = {"loop", @km_loop};
    % One sparse matrix of all blocks, while it stays below 2e7 entries.
    if (c.dims{1}(1)^2 * c.dims{2}(2) * c.dims{2}(3) <= 2e7)
      codes(end+1,:) = {"sparse", @km_sparse};
    endif
    own = @(a, b, c, reps) bench_own ("kemrin", a, b, c, reps);
  endif
  ref = [];
  if (have)
    [~, ref] = own (v{:}, 1);
  endif
  for k = 1:rows (codes)
    [us, Y] = bench_timed (codes{k, 2}, v);
    if (isempty (ref))
      ref = Y;
    endif
    fprintf (out, "%s,%d,%s,%.6g,%.3g\n", c.fn, c.idx, codes{k, 1}, us,
             bench_maxrel (Y, ref));
  endfor
  fflush (out);
endfor
fclose (out);
