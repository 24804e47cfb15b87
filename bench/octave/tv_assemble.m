% [t, Y] = tv_assemble (XAX1, C, x, reps): the time of one of reps runs of
% tarvel assembling A_ic = sum over s of C(s,i,c) XAX1(:,:,s) first, for all
% c of a slice in one product.
function [t, Y] = tv_assemble (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1*rx1, rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2*rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      U = xi' * reshape (XA * Cp(:,:,i), rx1, rx1*rc2);
      W = reshape (reshape (U, rx2, rx1*rc2).', rx1, rc2*rx2);
      W = xi' * W;
      Y = Y + reshape (reshape (W, rx2*rc2, rx2).', rx2*rx2, rc2);
    endfor
  endfor
  t = toc / reps;
endfunction
