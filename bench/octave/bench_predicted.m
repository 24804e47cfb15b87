% s = bench_predicted (t, flops, f): the seconds a call of f flops is
% expected to take, from the calls timed so far (t(k) seconds for flops(k)):
% that of the largest call not larger than f, scaled by flops; 0 when no
% such call was timed yet.
function s = bench_predicted (t, flops, f)
  s = 0;
  k = find (flops <= f);
  if (! isempty (k))
    [~, j] = max (flops(k));
    s = t(k(j)) * f / flops(k(j));
  endif
endfunction
