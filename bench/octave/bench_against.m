% bench_against (plugins, cases, olddir, limit, out): the plug-ins named in
% plugins, on the path, against an earlier release's, copied from olddir
% under other names (NAME_old.mex) into a temporary folder: each case timed
% for both, their trials taken in turn (bench_turns), both called through a
% function handle, and written to out as function,index,new,... and
% function,index,old,... lines (the old result's maxrel against the new),
% and the processor time of all threads over the wall time of each as
% function,index,new_cpu,RATIO,0 and function,index,old_cpu,RATIO,0. For
% tarvel the plain code that makes the same products in the same order,
% tv_chain, takes its trials in the same turns: tarvel,index,chain,...
% lines (its maxrel against the new result). Cases expected above limit a
% call, for all of them together, are left out. Then the sweep: ten pairs
% of tarvel (rx = 128, rc = 8, n = 4) and kemrin (rx1 = 128, rc1 = 8, 16 x
% 16 blocks) one after the other, as a solver's sweep calls them, timed the
% same way as one code each: sweep,0,new,... lines and the rest, the time
% that of all twenty calls.
function bench_against (plugins, cases, olddir, limit, out)
  tmp = tempname ();
  mkdir (tmp);
  for fn = plugins
    copyfile (fullfile (olddir, [fn{1} ".mex"]),
              fullfile (tmp, [fn{1} "_old.mex"]));
  endfor
  addpath (tmp);
  for fn = plugins
    mine = cases(strcmp ({cases.fn}, fn{1}));
    now = str2func (fn{1});
    was = str2func ([fn{1} "_old"]);
    new = @(a, b, c, reps) bench_calls (now, a, b, c, reps);
    old = @(a, b, c, reps) bench_calls (was, a, b, c, reps);
    chain = strcmp (fn{1}, "tarvel");
    share = 2 + chain;
    t = flops = [];
    for c = mine
      expect = bench_predicted (t, flops, share * c.flops);
      if (expect > limit)
        continue;
      endif
      v = bench_operands (c);
      codes = {new, old};
      if (chain)
        codes{end+1} = @tv_chain;
      endif
      [us, Y, cpu] = bench_turns (codes, v);
      write (out, c.fn, c.idx, us, Y, cpu, chain);
      t(end+1) = sum (us) / 1e6;
      flops(end+1) = share * c.flops;
    endfor
  endfor

  rand ("state", 7);
  tv = {rand(128, 128, 8) - 0.5, rand(8, 4, 8) - 0.5, rand(128, 4, 128) - 0.5};
  km = {rand(128, 128, 8) + repmat(128 * eye(128), [1 1 8]), rand(8, 16, 16), ...
        rand(128, 16, 16)};
  new = @(reps) sweep (@tarvel, @kemrin, tv, km, reps);
  old = @(reps) sweep (@tarvel_old, @kemrin_old, tv, km, reps);
  [us, Y, cpu] = bench_turns ({new, old}, {});
  write (out, "sweep", 0, us, Y, cpu, false);

  rmpath (tmp);
  confirm_recursive_rmdir (false);
  rmdir (tmp, "s");
endfunction

function write (out, fn, idx, us, Y, cpu, chain)
  fprintf (out, "%s,%d,new,%.6g,0\n", fn, idx, us(1));
  fprintf (out, "%s,%d,old,%.6g,%.3g\n", fn, idx, us(2), bench_maxrel (Y{2}, Y{1}));
  fprintf (out, "%s,%d,new_cpu,%.4g,0\n%s,%d,old_cpu,%.4g,0\n", fn, idx, cpu(1), fn, idx, cpu(2));
  if (chain)
    fprintf (out, "%s,%d,chain,%.6g,%.3g\n", fn, idx, us(3), bench_maxrel (Y{3}, Y{1}));
  endif
  fflush (out);
endfunction

% The time of one of reps sweeps of ten tarvel and kemrin pairs, and the
% last results of both, one after the other in one vector.
function [t, Y] = sweep (tv, km, a, b, reps)
  tic;
  for it = 1:reps
    for pair = 1:10
      P = tv (a{:});
      Q = km (b{:});
    endfor
  endfor
  t = toc / reps;
  Y = [P(:); Q(:)];
endfunction
