% [t, Y] = km_own (XAX1, CXC2, rhs, reps): the time of one of reps calls of
% whichever kemrin the path holds (a plug-in or the .m code).
% km_own (XAX1, CXC2, rhs, reps, fn): the same for the function handle fn.
function [t, Y] = km_own (XAX1, CXC2, rhs, reps, fn)
  if (nargin < 5)
    tic;
    for it = 1:reps
      Y = kemrin (XAX1, CXC2, rhs);
    endfor
  else
    tic;
    for it = 1:reps
      Y = fn (XAX1, CXC2, rhs);
    endfor
  endif
  t = toc / reps;
endfunction
