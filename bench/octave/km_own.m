% [t, Y] = km_own (XAX1, CXC2, rhs, reps): the time of one of reps calls of
% whichever kemrin the path holds (a plug-in or the .m code).
function [t, Y] = km_own (XAX1, CXC2, rhs, reps)
  tic;
  for it = 1:reps
    Y = kemrin (XAX1, CXC2, rhs);
  endfor
  t = toc / reps;
endfunction
