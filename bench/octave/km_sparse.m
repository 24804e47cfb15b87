% [t, Y] = km_sparse (XAX1, CXC2, rhs, reps): the time of one of reps runs of
% kemrin as one sparse block-diagonal solve; the index vectors depend only
% on the extents, so a user computes them once, outside the solver's loop.
function [t, Y] = km_sparse (XAX1, CXC2, rhs, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, q1, q2] = size (CXC2);
  q = q1 * q2;
  N = rx1 * q;
  [r, p] = ndgrid (1:rx1, 1:rx1);
  off = rx1 * (0:q-1);
  I = r(:) + off;
  J = p(:) + off;
  tic;
  for it = 1:reps
    AA = reshape (XAX1, rx1*rx1, rc1) * reshape (CXC2, rc1, q);
    S = sparse (I(:), J(:), AA(:), N, N);
    Y = reshape (S \ rhs(:), rx1*q1, q2);
  endfor
  t = toc / reps;
endfunction
