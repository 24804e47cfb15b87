% [t, Y] = bench_calls (fn, a, b, c, reps): the time of one of reps calls
% Y = fn (a, b, c), fn a function handle.
function [t, Y] = bench_calls (fn, a, b, c, reps)
  tic;
  for it = 1:reps
    Y = fn (a, b, c);
  endfor
  t = toc / reps;
endfunction
