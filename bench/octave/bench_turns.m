% [us, Y, cpu] = bench_turns (fs, args): the per-call time of several codes on
% the same operands, their trials taken in turn (one trial of each code, then
% the next round), so that a slow phase of the machine falls on all of
% them alike. fs is a cell of handles f with [t, Y] = f (args{:}, reps);
% us(k) is the per-call time of fs{k} in microseconds, Y{k} the result of
% its first call, cpu(k) the processor time of all the process's threads
% over the wall time of its timed trials (NaN where it was timed by its
% warm-up call alone). A warm-up call of each, then enough repetitions for about
% 20 ms a trial, the fastest of 3 to 5 trials (3 where a code takes over
% 0.1 s a call); a code taking more than a second a call is timed by its
% warm-up call alone. BENCH_QUICK set: 5 ms trials, 2 of them.
function [us, Y, cpu] = bench_turns (fs, args)
  n = numel (fs);
  t1 = zeros (1, n);
  Y = cell (1, n);
  for k = 1:n
    [t1(k), Y{k}] = fs{k} (args{:}, 1);
  endfor
  quick = ! isempty (getenv ("BENCH_QUICK"));
  trial = 0.02;
  trials = 5;
  if (quick)
    trial = 0.005;
    trials = 2;
  elseif (max (t1) > 0.1)
    trials = 3;
  endif
  reps = max (1, ceil (trial ./ max (t1, 1e-7)));
  timed = t1 <= 1;
  best = t1;
  best(timed) = Inf;
  spent = wall = zeros (1, n);
  for r = 1:trials
    for k = find (timed)
      c0 = cputime ();
      w0 = tic ();
      best(k) = min (best(k), fs{k} (args{:}, reps(k)));
      wall(k) += toc (w0);
      spent(k) += cputime () - c0;
    endfor
  endfor
  us = best * 1e6;
  cpu = spent ./ wall;
  cpu(! timed) = NaN;
endfunction
