% The peak memory of one call on the two shapes of the memory record:
%   tarvel rx1 = rx2 = 100, rc1 = 64, n = 200, rc2 = 4 (16 MB of x)
%   kemrin rx1 = 100, rc1 = 2, 100 x 100 blocks (8 MB of input)
%   octave-cli bench_memory.m CODE FUNCTION PLUGIN_DIR ROOT OUT_CSV
% CODE mex: the Octave build of the plug-in in PLUGIN_DIR; threads: the
% same, named so for the run in the default environment, where it runs on
% threads of its own; m: the .m code
% alone (ROOT/dist copied into a fresh folder, as project_calls.m does); plain: the
% plain Octave code of the peers (tv_chain, km_loop). Appends one line
% function,code,peak_mb,operands_mb,seconds to OUT_CSV: how far the peak
% resident memory of this process rose above what it held before the call
% (tests/shared/peak_growth.m), the operands and the result, and the time
% of that one call. One call per process, so that nothing an earlier call
% left behind is counted or reused.
here = fileparts (mfilename ("fullpath"));
addpath (here);
args = argv ();
[code, fn, plugdir, root, outfile] = args{:};
addpath (fullfile (root, "tests", "shared"));

tmp = "";
switch (code)
  case {"mex", "m"}
    tmp = use_host (code, plugdir, root);
  case "threads"
    tmp = use_host ("mex", plugdir, root);
  case "plain"
  otherwise
    error ("bench_memory.m: CODE is mex, threads, m or plain, not %s", code);
endswitch

rand ("state", 1);
if (strcmp (fn, "tarvel"))
  v = {rand(100, 100, 64), rand(64, 200, 4), rand(100, 200, 100)};
  f = @tarvel;
  plain = @(varargin) nth_output (2, @tv_chain, varargin{:}, 1);
  small = {rand(2), 1, rand(2, 1)};
else
  v = {rand(100, 100, 2) + repmat(100 * eye(100), [1 1 2]), rand(2, 100, 100), ...
       rand(100, 100, 100)};
  f = @kemrin;
  plain = @(varargin) nth_output (2, @km_loop, varargin{:}, 1);
  small = {eye(2), 1, [1; 2]};
endif
if (strcmp (code, "plain"))
  f = plain;
else
  % Loading the function is not part of the call.
  f (small{:});
endif
tic;
[kb, Y] = peak_growth (f, v{:});
t = toc;
io = 8 * (sum (cellfun (@numel, v)) + numel (Y));
out = fopen (outfile, "a");
fprintf (out, "%s,%s,%.1f,%.1f,%.3g\n", fn, code, kb / 1024, io / 2^20, t);
fclose (out);
if (! isempty (tmp))
  confirm_recursive_rmdir (false);
  rmdir (tmp, "s");
endif
