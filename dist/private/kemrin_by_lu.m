function [Y, z] = kemrin_by_lu(X1, W, R)
% For kemrin: the blocks of the columns of W, each formed as the plug-in
% forms it (one matrix-vector product with X1, so that its bits are those
% dgesv sees), through the host's LU with row interchanges, the
% factorisation the plug-in's dgesv makes: a block with an exactly zero
% pivot keeps its rhs, the others are solved with the factors. (lu reaches
% LAPACK's dgetrf; OpenBLAS 0.3.29 and later decide some blocks holding NaN
% or subnormal numbers there otherwise than in its dgesv.) Where a pivot is
% subnormal the host's LAPACK may multiply by its reciprocal and overflow;
% such a block is eliminated here instead, dividing by it as reference
% LAPACK does.
n = size(R, 1);
m = size(W, 2);
Y = R;
z = false(m, n);
restore = kemrin_warnings('off'); %#ok<NASGU>
for j = 1:m
    A = reshape(X1 * W(:, j), n, n);
    [L, U, p] = lu(A, 'vector');
    d = diag(U).';
    z(j, :) = d == 0;
    if any(z(j, :))
        continue
    end
    if any(abs(d) < realmin)
        [y, pmin] = kemrin_eliminate(reshape(A, 1, n * n), R(:, j), n);
        if pmin > 0
            Y(:, j) = y;
            continue
        end
    end
    if all(isfinite(U(:))) && all(isfinite(L(:)))
        % The host's triangular solves, as dgesv applies its factors.
        Y(:, j) = U \ (L \ R(p, j));
    else
        % The host's triangular solve takes another way for factors that
        % hold Inf or NaN.
        Y(:, j) = substitute(L, U, R(p, j));
    end
end
end

function y = substitute(L, U, y)
% Solves L * U * x = y for unit lower triangular L and upper triangular U
% with no zero on its diagonal.
% The slices of y are taken as columns, also where y is a scalar, whose
% y(2:1) would be a 1 x 0 row.
n = numel(y);
for k = 2:n
    y(k) = y(k) - L(k, 1:k - 1) * y(1:k - 1, 1);
end
for k = n:-1:1
    y(k) = (y(k) - U(k, k + 1:n) * y(k + 1:n, 1)) / U(k, k);
end
end
