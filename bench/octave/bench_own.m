% [t, Y] = bench_own (fn, a, b, c, reps): the time of one of reps calls of
% whichever tarvel or kemrin (fn, by name) the path holds, a plug-in or the
% .m code, called by name inside the loop, so that no handle stands
% between the loop and the call.
function [t, Y] = bench_own (fn, a, b, c, reps)
  tic;
  if (strcmp (fn, "tarvel"))
    for it = 1:reps
      Y = tarvel (a, b, c);
    endfor
  else
    for it = 1:reps
      Y = kemrin (a, b, c);
    endfor
  endif
  t = toc / reps;
endfunction
