function [Y, z] = kemrin_by_block(XAX1, CXC2, rhs, n, rc1, q)
% For kemrin: one solve per block with the host's LAPACK, each block's
% matrix formed as the plug-in forms it, by one matrix-vector product. The
% host warns about an exactly singular block (first id) and a nearly
% singular one (second): for the call the first is an error, caught, and the
% second is off; both are back as they were when the call ends, however it
% ends.
X1 = reshape(XAX1, n * n, rc1);
Wq = reshape(CXC2, rc1, q);
R = reshape(rhs, n, q);
Y = R;
% A block that may hold Inf or NaN goes to the LU below without a solve
% here, which would warn of it (MATLAB) or give another answer: every block
% when XAX1 holds one, else those whose weights do. (Sums are the cheapest
% test; one that overflows sends blocks there for nothing.)
failed = ~isfinite(sum(Wq, 1)) | ~isfinite(sum(X1(:)));
restore = kemrin_warnings('error'); %#ok<NASGU>
[msg, id] = lasterr();
caught = false;
for j = find(~failed)
    A = reshape(X1 * Wq(:, j), n, n);
    try
        Y(:, j) = A \ R(:, j);
    catch
        caught = true;
        failed(j) = true;
    end
end
if caught
    lasterr(msg, id);
end
% The host's LAPACK may overflow where a pivot is subnormal, and in MATLAB
% a singular solve gives Inf or NaN with its warning off: such results go
% to the LU below as well.
failed = failed | ~isfinite(sum(Y, 1));
z = false(q, n);
if any(failed)
    f = find(failed);
    [Y(:, f), z(f, :)] = kemrin_by_lu(X1, Wq(:, f), R(:, f));
end
end
