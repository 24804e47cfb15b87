function [Y, z] = kemrin_by_chunk(CXC2, P, X1, R, n, q, m)
% For kemrin: kemrin_batch on m blocks at a time.
Y = R;
z = false(q, n);
for j0 = 1:m:q
    js = j0:min(q, j0 + m - 1);
    [Y(:, js), z(js, :)] = kemrin_batch(CXC2(:, js), P, X1, R(:, js), n);
end
end
