function Y = ref_kemrin(XAX1, CXC2, rhs)
% The block solve with Octave's own arithmetic: for each block (a, b) the
% matrix A = sum over s of CXC2(s, a, b) * XAX1(:, :, s), solved with \
% unless lu meets an exactly zero pivot, when the block keeps its rhs.
warning('off', 'Octave:nearly-singular-matrix', 'local');
warning('off', 'Octave:singular-matrix', 'local');
rx1 = size(XAX1, 1);
rc1 = size(XAX1, 3);
q1 = size(CXC2, 2);
q2 = size(CXC2, 3);
R = reshape(rhs, rx1, q1, q2);
Y = zeros(rx1 * q1, q2);
for b = 1:q2
    for a = 1:q1
        A = zeros(rx1, rx1);
        for s = 1:rc1
            A = A + CXC2(s, a, b) * XAX1(:, :, s);
        end
        y = R(:, a, b);
        [~, U] = lu(A);
        if rx1 > 0 && all(diag(U) ~= 0)
            y = A \ y;
        end
        Y(rx1 * (a - 1) + (1:rx1), b) = y;
    end
end
end
