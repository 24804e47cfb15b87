% [t, Y] = km_loop (XAX1, CXC2, rhs, reps): the time of one of reps runs of
% kemrin as a loop of backslash over the blocks, all blocks assembled in one
% product first.
function [t, Y] = km_loop (XAX1, CXC2, rhs, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, q1, q2] = size (CXC2);
  q = q1 * q2;
  tic;
  for it = 1:reps
    AA = reshape (XAX1, rx1*rx1, rc1) * reshape (CXC2, rc1, q);
    R = reshape (rhs, rx1, q);
    Y = zeros (rx1, q);
    for j = 1:q
      Y(:,j) = reshape (AA(:,j), rx1, rx1) \ R(:,j);
    endfor
    Y = reshape (Y, rx1*q1, q2);
  endfor
  t = toc / reps;
endfunction
