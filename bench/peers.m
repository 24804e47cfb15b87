% The Octave peers: the fastest code a user would write for tarvel and
% kemrin without the plug-ins, timed in octave-cli on the operands the native
% benchmarks use, next to the Octave builds of the plug-ins when they exist.
%   octave-cli peers.m DATA_DIR PLUGIN_DIR OUT_CSV
% Writes one line per case and code: function,index,code,us,maxrel (maxrel:
% largest difference from the plug-in's result, or from the first peer's
% when there is no plug-in, relative to the largest element).
1;

% Per-call time of f(args{:}, reps): a warm-up call, then enough repetitions
% for about 20 ms per trial, the fastest of 3 to 5 trials.
function us = timed (f, args)
  t1 = f (args{:}, 1);
  reps = max (1, ceil (0.02 / max (t1, 1e-7)));
  trials = 5;
  if (t1 > 0.1)
    trials = 3;
  endif
  best = Inf;
  for k = 1:trials
    best = min (best, f (args{:}, reps));
  endfor
  us = best * 1e6;
endfunction

% tarvel as the plug-in chains it: x_i' * XAX1, times C_i, transpose,
% x_i' * that, transpose back, add.
function [t, Y] = tv_chain (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1, rx1*rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2*rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      W = reshape (xi' * XA, rx2*rx1, rc1) * Cp(:,:,i);
      W = reshape (reshape (W, rx2, rx1*rc2).', rx1, rc2*rx2);
      W = xi' * W;
      Y = Y + reshape (reshape (W, rx2*rc2, rx2).', rx2*rx2, rc2);
    endfor
  endfor
  t = toc / reps;
endfunction

% tarvel assembling A_ic = sum over s of C(s,i,c) XAX1(:,:,s) first, for all
% c of a slice in one product.
function [t, Y] = tv_assemble (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1*rx1, rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2*rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      U = xi' * reshape (XA * Cp(:,:,i), rx1, rx1*rc2);
      W = reshape (reshape (U, rx2, rx1*rc2).', rx1, rc2*rx2);
      W = xi' * W;
      Y = Y + reshape (reshape (W, rx2*rc2, rx2).', rx2*rx2, rc2);
    endfor
  endfor
  t = toc / reps;
endfunction

% tarvel with a loop over c as well: Y(:,:,c) += x_i' * A_ic * x_i.
function [t, Y] = tv_loops (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1*rx1, rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2, rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      A = XA * Cp(:,:,i);
      for c = 1:rc2
        Y(:,:,c) += xi' * reshape (A(:,c), rx1, rx1) * xi;
      endfor
    endfor
    Y = reshape (Y, rx2*rx2, rc2);
  endfor
  t = toc / reps;
endfunction

function [t, Y] = tv_plugin (XAX1, C, x, reps)
  tic;
  for it = 1:reps
    Y = tarvel (XAX1, C, x);
  endfor
  t = toc / reps;
endfunction

% kemrin as a loop of backslash over the blocks, all blocks assembled in one
% product first.
function [t, Y] = km_loop (XAX1, CXC2, rhs, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, q1, q2] = size (CXC2);
  q = q1 * q2;
  tic;
  for it = 1:reps
    AA = reshape (XAX1, rx1*rx1, rc1) * reshape (CXC2, rc1, q);
    R = reshape (rhs, rx1, q);
    Y = zeros (rx1, q);
    for j = 1:q
      Y(:,j) = reshape (AA(:,j), rx1, rx1) \ R(:,j);
    endfor
    Y = reshape (Y, rx1*q1, q2);
  endfor
  t = toc / reps;
endfunction

% kemrin as one sparse block-diagonal solve; the index vectors depend only
% on the extents, so a user computes them once, outside the solver's loop.
function [t, Y] = km_sparse (XAX1, CXC2, rhs, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, q1, q2] = size (CXC2);
  q = q1 * q2;
  N = rx1 * q;
  [r, p] = ndgrid (1:rx1, 1:rx1);
  off = rx1 * (0:q-1);
  I = r(:) + off;
  J = p(:) + off;
  tic;
  for it = 1:reps
    AA = reshape (XAX1, rx1*rx1, rc1) * reshape (CXC2, rc1, q);
    S = sparse (I(:), J(:), AA(:), N, N);
    Y = reshape (S \ rhs(:), rx1*q1, q2);
  endfor
  t = toc / reps;
endfunction

function [t, Y] = km_plugin (XAX1, CXC2, rhs, reps)
  tic;
  for it = 1:reps
    Y = kemrin (XAX1, CXC2, rhs);
  endfor
  t = toc / reps;
endfunction

function v = operands (file, d)
  fid = fopen (file, "r");
  raw = fread (fid, Inf, "double");
  fclose (fid);
  v = cell (1, 3);
  at = 0;
  for k = 1:3
    m = prod (d{k});
    v{k} = reshape (raw(at+1:at+m), d{k});
    at += m;
  endfor
endfunction

function e = maxrel (Y, R)
  e = max (abs (Y(:) - R(:))) / max (1e-300, max (abs (R(:))));
endfunction

args = argv ();
datadir = args{1};
plugdir = args{2};
outfile = args{3};

have = false;
if (exist (fullfile (plugdir, "tarvel.mex"), "file") &&
    exist (fullfile (plugdir, "kemrin.mex"), "file"))
  addpath (plugdir);
  have = exist ("tarvel") == 3 && exist ("kemrin") == 3;
endif

where = "none";
if (have)
  where = which ("tarvel");
endif
out = fopen (outfile, "w");
fprintf (out, "# octave %s | blas %s | plug-ins %s\n", version (),
         strtrim (strrep (version ("-blas"), "\n", " ")), where);
fprintf (out, "function,index,code,us,maxrel\n");

lines = strsplit (strtrim (fileread (fullfile (datadir, "cases.txt"))), "\n");
for l = 1:numel (lines)
  w = strsplit (strtrim (lines{l}));
  fn = w{1};
  idx = str2double (w{2});
  e = cellfun (@str2double, w(3:7));
  file = fullfile (datadir, sprintf ("%s_%d.bin", fn, idx));
  if (strcmp (fn, "tarvel"))
    % e = rx1 rc1 n rc2 rx2
    v = operands (file, {[e(1) e(1) e(2)], [e(2) e(3) e(4)], [e(1) e(3) e(5)]});
    codes = {"chain", @tv_chain; "assemble", @tv_assemble; "loops", @tv_loops};
    plug = @tv_plugin;
  else
    % e = rx1 rc1 q1 q2
    v = operands (file, {[e(1) e(1) e(2)], [e(2) e(3) e(4)], [e(1) e(3) e(4)]});
    codes = {"loop", @km_loop};
    if (e(1)^2 * e(3) * e(4) <= 2e7)
      codes(end+1,:) = {"sparse", @km_sparse};
    endif
    plug = @km_plugin;
  endif
  ref = [];
  if (have)
    [~, ref] = plug (v{:}, 1);
    fprintf (out, "%s,%d,plugin,%.6g,0\n", fn, idx, timed (plug, v));
  endif
  for k = 1:rows (codes)
    f = codes{k, 2};
    [~, Y] = f (v{:}, 1);
    if (isempty (ref))
      ref = Y;
    endif
    fprintf (out, "%s,%d,%s,%.6g,%.3g\n", fn, idx, codes{k, 1},
             timed (f, v), maxrel (Y, ref));
  endfor
  fflush (out);
endfor
fclose (out);
