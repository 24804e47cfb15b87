% [us, Y] = bench_timed (f, args): the per-call time, in microseconds, of
% [t, Y] = f (args{:}, reps), which returns the time of one of reps calls,
% and the result Y of the first call. A warm-up call, then enough
% repetitions for about 20 ms a trial, the fastest of 3 to 5 trials; a code
% taking more than a second a call is timed by its warm-up call alone.
% BENCH_QUICK set: 5 ms trials, 2 of them.
function [us, Y] = bench_timed (f, args)
  [t1, Y] = f (args{:}, 1);
  if (t1 > 1)
    us = t1 * 1e6;
    return;
  endif
  quick = ! isempty (getenv ("BENCH_QUICK"));
  trial = 0.02;
  trials = 5;
  if (quick)
    trial = 0.005;
    trials = 2;
  elseif (t1 > 0.1)
    trials = 3;
  endif
  reps = max (1, ceil (trial / max (t1, 1e-7)));
  best = Inf;
  for k = 1:trials
    best = min (best, f (args{:}, reps));
  endfor
  us = best * 1e6;
endfunction
