function [Y, info, tol] = reference_kemrin(XAX1, CXC2, rhs)
% For chainops_test: kemrin's result for each block j, A_j = sum over s of
% CXC2(s, j) XAX1(:, :, s), solved by Gaussian elimination with partial
% pivoting; a block that meets an exactly zero pivot keeps its rhs. tol
% holds, for each element of Y, the allowed difference from a solution
% computed another way.
rx1 = size(XAX1, 1);
rc1 = size(XAX1, 3);
q1 = size(CXC2, 2);
q2 = size(CXC2, 3);
R = reshape(rhs, rx1, q1 * q2);
Y = R;
tol = zeros(rx1, q1 * q2);
info = zeros(q1, q2);
for j = 1:q1 * q2
    A = zeros(rx1, rx1);
    for s = 1:rc1
        A = A + CXC2(s, j) * XAX1(:, :, s);
    end
    [y, info(j), Ainv] = solve_and_invert(A, R(:, j));
    if info(j) == 0 && rx1 > 0
        Y(:, j) = y;
        % Both solutions come from an LU with row interchanges of a matrix
        % assembled with rc1 products and sums: each is the exact solution
        % of a system within about (3 * rx1 + rc1) * eps of this one
        % (relative, for the small growth of these blocks), so within that
        % times the condition number kappa of the exact solution. Four
        % times that is allowed.
        kappa = max(sum(abs(A), 2)) * max(sum(abs(Ainv), 2));
        tol(:, j) = 4 * (3 * rx1 + rc1) * eps * kappa * max(abs(y));
    end
end
Y = reshape(Y, rx1 * q1, q2);
tol = reshape(tol, rx1 * q1, q2);
end

function [y, info, Ainv] = solve_and_invert(A, b)
% Solves A y = b and forms the inverse of A by Gaussian elimination with
% partial pivoting on [A b I]: the pivot is the first entry of largest
% magnitude in its column. info is the step of the first exactly zero
% pivot (0 when there is none); such a column has nothing to eliminate, and
% the elimination goes on with the next one, as LAPACK's does.
n = size(A, 1);
M = [A, b, eye(n)];
info = 0;
for k = 1:n
    [~, p] = max(abs(M(k:n, k)));
    p = p + k - 1;
    if M(p, k) == 0
        if info == 0
            info = k;
        end
        continue
    end
    M([k p], :) = M([p k], :);
    for i = k + 1:n
        l = M(i, k) / M(k, k);
        M(i, k:end) = M(i, k:end) - l * M(k, k:end);
    end
end
y = [];
Ainv = [];
if info ~= 0
    return
end
% Back substitution, all right-hand sides at once.
X = M(:, n + 1:end);
for k = n:-1:1
    for i = k + 1:n
        X(k, :) = X(k, :) - M(k, i) * X(i, :);
    end
    X(k, :) = X(k, :) / M(k, k);
end
y = X(:, 1);
Ainv = X(:, 2:end);
end
