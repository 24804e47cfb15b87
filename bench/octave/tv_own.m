% [t, Y] = tv_own (XAX1, C, x, reps): the time of one of reps calls of
% whichever tarvel the path holds (a plug-in or the .m code).
function [t, Y] = tv_own (XAX1, C, x, reps)
  tic;
  for it = 1:reps
    Y = tarvel (XAX1, C, x);
  endfor
  t = toc / reps;
endfunction
