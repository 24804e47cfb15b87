% [t, Y] = tv_own (XAX1, C, x, reps): the time of one of reps calls of
% whichever tarvel the path holds (a plug-in or the .m code).
% tv_own (XAX1, C, x, reps, fn): the same for the function handle fn.
function [t, Y] = tv_own (XAX1, C, x, reps, fn)
  if (nargin < 5)
    tic;
    for it = 1:reps
      Y = tarvel (XAX1, C, x);
    endfor
  else
    tic;
    for it = 1:reps
      Y = fn (XAX1, C, x);
    endfor
  endif
  t = toc / reps;
endfunction
