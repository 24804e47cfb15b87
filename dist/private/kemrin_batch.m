function [Y, z] = kemrin_batch(C, P, X1, R, n)
% For kemrin: the blocks of the columns of C, eliminated all at once. This
% rounds differently from the host's LAPACK, so its verdict is only
% provisional: a block whose smallest pivot is small against its entries, or
% that holds NaN or Inf, goes to the host's LU, which then decides, as it
% does for the plug-in, on the block's matrix formed as the plug-in forms
% it. Rank-deficient integer blocks were seen to end with pivots up to
% about 330 * n * eps times their largest entry; the bound leaves a wide
% margin, and a block sent to the LU for nothing is only solved more slowly.
if size(C, 2) > 1
    A = C.' * P;
else
    % Two rows, so that the BLAS forms this block as it does in a larger
    % chunk (a single row would go another way and round differently).
    A = [C, C].' * P;
    A = A(1, :);
end
if n == 2
    % Two by two: the first pivot is row 1 unless |a21| > |a11|; t is the
    % pivot row [p u12 g1], o the other row, both with the rhs.
    q = size(A, 1);
    T = [A, R.'];
    s = abs(T(:, 2)) > abs(T(:, 1));
    i1 = (1:q)' + q * ([0 2 4] + s);
    t = T(i1);
    o = T(i1 + q * (1 - 2 * s));
    u = o(:, 2:3) - (o(:, 1) ./ t(:, 1)) .* t(:, 2:3);
    y2 = u(:, 2) ./ u(:, 1);
    Y = [(t(:, 3) - t(:, 2) .* y2) ./ t(:, 1), y2].';
    pmin = min(abs(t(:, 1)), abs(u(:, 1)));
else
    [Y, pmin] = kemrin_eliminate(A, R, n);
end
% Compared with the sum of |entries|, which is NaN or Inf (and so makes the
% test fail) where an entry is. A pivot below realmin goes to the host's
% LU as well: its LAPACK may treat such numbers as zero.
z = false(size(A, 1), n);
weak = ~(pmin > n * 2^-36 * sum(abs(A), 2)) | ~(pmin >= realmin);
if any(weak)
    w = find(weak);
    [Y(:, w), z(w, :)] = kemrin_by_lu(X1, C(:, w), R(:, w));
end
end
