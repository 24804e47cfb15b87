function [Y, S, K] = reference_tarvel(XAX1, C, x)
% For chainops_test: tarvel's result from the closed form, with plain loops
% and elementwise arithmetic.
% Y(k, a, c) = sum over i, r, p, s of x(r, i, k) XAX1(r, p, s) C(s, i, c)
% x(p, i, a), as for each c the sum over the slices i of x_i' A_ic x_i with
% A_ic = sum over s of C(s, i, c) XAX1(:, :, s); S the same with every
% factor replaced by its magnitude, K the number of terms in each sum.
[rx1, ~, rc1] = size(XAX1);
[~, n, rc2] = size(C);
rx2 = size(x, 3);
Y = zeros(rx2, rx2, rc2);
S = zeros(rx2, rx2, rc2);
for c = 1:rc2
    for i = 1:n
        A = zeros(rx1, rx1);
        B = zeros(rx1, rx1);
        for s = 1:rc1
            A = A + C(s, i, c) * XAX1(:, :, s);
            B = B + abs(C(s, i, c)) * abs(XAX1(:, :, s));
        end
        xi = reshape(x(:, i, :), rx1, rx2);
        Y(:, :, c) = Y(:, :, c) + tmul(xi, tmul(A.', xi));
        S(:, :, c) = S(:, :, c) + tmul(abs(xi), tmul(B.', abs(xi)));
    end
end
Y = reshape(Y, rx2 * rx2, rc2);
S = reshape(S, rx2 * rx2, rc2);
K = n * rx1 * rx1 * rc1;
end

function P = tmul(U, V)
% U' * V as sums of elementwise products: P(k, a) = sum over r of
% U(r, k) * V(r, a). No BLAS is involved.
p = size(U, 2);
q = size(V, 2);
P = zeros(p, q);
for a = 1:q
    P(:, a) = sum(U .* repmat(V(:, a), 1, p), 1).';
end
end
