% [t, Y] = tv_chain (XAX1, C, x, reps): the time of one of reps runs of
% tarvel as the plug-in chains it: x_i' * XAX1, times C_i, transpose,
% x_i' * that, transpose back, add.
function [t, Y] = tv_chain (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1, rx1*rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2*rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      W = reshape (xi' * XA, rx2*rx1, rc1) * Cp(:,:,i);
      W = reshape (reshape (W, rx2, rx1*rc2).', rx1, rc2*rx2);
      W = xi' * W;
      Y = Y + reshape (reshape (W, rx2*rc2, rx2).', rx2*rx2, rc2);
    endfor
  endfor
  t = toc / reps;
endfunction
