function [Y, pmin] = kemrin_eliminate(A, R, n)
% For kemrin: Gaussian elimination with row interchanges on all blocks at
% once, one pivot column at a time, on the blocks augmented by their
% right-hand sides: A(j, r, p) is row r, column p of block j's [A_j rhs_j].
% The pivot is the first entry of largest magnitude, as in LAPACK. The
% multipliers are divided by the pivot: for a subnormal pivot that is what
% reference LAPACK does too, where a product with its reciprocal would
% overflow. pmin(j) is the smallest |U(k, k)| of block j; where it is 0 the
% block's column of Y is not a solution.
q = size(A, 1);
A = reshape([A, R.'], q, n, n + 1);
j = (1:q)';
for k = 1:n - 1
    [~, p] = max(abs(A(:, k:n, k)), [], 2);
    % Rows k and k - 1 + p of each block, from column k on.
    i1 = j + q * (k - 1) + q * n * (k - 1:n);
    i2 = i1 + q * (p - 1);
    t = A(i1);
    A(i1) = A(i2);
    A(i2) = t;
    A(:, k + 1:n, k + 1:n + 1) = A(:, k + 1:n, k + 1:n + 1) - ...
        (A(:, k + 1:n, k) ./ A(:, k, k)) .* A(:, k, k + 1:n + 1);
end
pmin = min(abs(A(:, (0:n - 1) * (n + 1) + 1)), [], 2);
% Back substitution, column by column of U.
for k = n:-1:2
    A(:, k, n + 1) = A(:, k, n + 1) ./ A(:, k, k);
    A(:, 1:k - 1, n + 1) = A(:, 1:k - 1, n + 1) - A(:, k, n + 1) .* A(:, 1:k - 1, k);
end
A(:, 1, n + 1) = A(:, 1, n + 1) ./ A(:, 1, 1);
Y = A(:, :, n + 1).';
end
