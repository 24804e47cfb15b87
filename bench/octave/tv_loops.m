% [t, Y] = tv_loops (XAX1, C, x, reps): the time of one of reps runs of
% tarvel with a loop over c as well: Y(:,:,c) += x_i' * A_ic * x_i.
function [t, Y] = tv_loops (XAX1, C, x, reps)
  [rx1, ~, rc1] = size (XAX1);
  [~, n, rc2] = size (C);
  rx2 = size (x, 3);
  tic;
  for it = 1:reps
    XA = reshape (XAX1, rx1*rx1, rc1);
    X = permute (x, [1 3 2]);
    Cp = permute (C, [1 3 2]);
    Y = zeros (rx2, rx2, rc2);
    for i = 1:n
      xi = X(:,:,i);
      A = XA * Cp(:,:,i);
      for c = 1:rc2
        Y(:,:,c) += xi' * reshape (A(:,c), rx1, rx1) * xi;
      endfor
    endfor
    Y = reshape (Y, rx2*rx2, rc2);
  endfor
  t = toc / reps;
endfunction
