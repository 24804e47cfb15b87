function Y = ref_tarvel(XAX1, C, x)
% The projection with Octave's own arithmetic, slice by slice and column by
% column: Y(:, :, c) = sum over i of x_i' * A_ic * x_i, with A_ic summed
% slice by slice of XAX1; returned as the (rx2*rx2) x rc2 matrix.
rx1 = size(XAX1, 1);
rc1 = size(XAX1, 3);
n = size(C, 2);
rc2 = size(C, 3);
rx2 = size(x, 3);
Y = zeros(rx2, rx2, rc2);
for c = 1:rc2
    for i = 1:n
        A = zeros(rx1, rx1);
        for s = 1:rc1
            A = A + C(s, i, c) * XAX1(:, :, s);
        end
        xi = reshape(x(:, i, :), rx1, rx2);
        Y(:, :, c) = Y(:, :, c) + xi' * A * xi;
    end
end
Y = reshape(Y, rx2 * rx2, rc2);
end
