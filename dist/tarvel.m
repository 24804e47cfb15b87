function Y = tarvel(XAX1, C, x, varargin)
%TARVEL  Project an operator held as chained three-way arrays onto a basis.
%
%   Y = tarvel(XAX1, C, x)
%
%   XAX1 is rx1 x rx1 x rc1, C is rc1 x n x rc2 and x is rx1 x n x rx2, all
%   real full double arrays. Y is an (rx2*rx2) x rc2 matrix; seen as an
%   rx2 x rx2 x rc2 array, reshape(Y, rx2, rx2, rc2),
%
%     Y(k, a, c) = sum over i, r, p, s of
%                  x(r, i, k) * XAX1(r, p, s) * C(s, i, c) * x(p, i, a)
%
%   that is, for every c,
%
%     Y(:, :, c) = sum over i of  x_i' * A_ic * x_i,
%     x_i  = reshape(x(:, i, :), rx1, rx2),
%     A_ic = sum over s of  C(s, i, c) * XAX1(:, :, s).
%
%   The first index k of the result is contracted with the rows of XAX1, the
%   second index a with its columns. Trailing extents of 1 may be left out:
%   a plain rx1 x rx1 matrix XAX1 has rc1 = 1, a 1 x n row C has rc2 = 1 and
%   an rx1 x n matrix x has rx2 = 1. Inputs after the third are ignored.
%   Zero extents are allowed: with n, rx1 or rc1 zero every sum is empty and
%   Y holds zeros; with rx2 or rc2 zero Y has no elements.
%
%   A bad argument prints one of these lines and returns without an output
%   (so that Y = tarvel(...) then stops with the host's own error about the
%   unassigned output). The checks run in this order; only the first failing
%   one prints:
%
%     Specify at least XAX1,C,x                fewer than three inputs
%     XAX1 is not a real full double array!    XAX1 is single, integer,
%                                              logical, char, complex,
%                                              sparse, a cell or a struct
%     XAX1 has more than three dimensions!     a 4th or later extent of XAX1
%                                              is not 1
%     XAX1 is not square!                      size(XAX1, 1) ~= size(XAX1, 2)
%     C is not a real full double array!       as for XAX1
%     C has more than three dimensions!        as for XAX1
%     rc1 in XAX1 and C are not consistent!    size(C, 1) ~= size(XAX1, 3)
%     x is not a real full double array!       as for XAX1
%     x has more than three dimensions!        as for XAX1
%     rx1 in XAX1 and x are not consistent!    size(x, 1) ~= size(XAX1, 1)
%     n in C and x are not consistent!         size(x, 2) ~= size(C, 2)
%     XAX1, C and x are too large!             a count the computation needs
%                                              does not fit in 64 bits (only
%                                              empty operands with huge
%                                              extents get here)
%
%   The compiled plug-in may also print "Out of memory in tarvel!" when its
%   scratch memory cannot be had; it then returns no output either.
%
%   Example:
%
%     XAX1 = [1 2; 3 4];                 % rx1 = 2, rc1 = 1
%     C = 1;                             % n = 1, rc2 = 1
%     x = reshape([1 0 1 1], 2, 1, 2);   % x_1 = [1 1; 0 1], rx2 = 2
%     Y = tarvel(XAX1, C, x)             % [1; 4; 3; 10], x_1' * XAX1 * x_1
%
%   When a compiled tarvel for this platform sits in the same folder as this
%   file (tarvel.mex in GNU Octave, tarvel.mexa64 or tarvel.mexw64 in MATLAB)
%   the host runs it. Otherwise the code below runs: the same checks, the
%   same messages and the same results within rounding, only slower.
%
%   See also KEMRIN.

if nargin < 3
    fprintf('Specify at least XAX1,C,x\n');
    return
end

[rx1, rc1, ok] = read_xax1(XAX1);
if ~ok
    return
end

[d, ok] = operand3(C, 'C');
if ~ok
    return
end
if d(1) ~= rc1
    fprintf('rc1 in XAX1 and C are not consistent!\n');
    return
end
n = d(2);
rc2 = d(3);

[d, ok] = operand3(x, 'x');
if ~ok
    return
end
if d(1) ~= rx1
    fprintf('rx1 in XAX1 and x are not consistent!\n');
    return
end
if d(2) ~= n
    fprintf('n in C and x are not consistent!\n');
    return
end
rx2 = d(3);

% The counts the compiled code forms: the output, and when there is work
% the two slice stores and the scratch buffers.
work = n ~= 0 && rx1 ~= 0 && rc1 ~= 0 && rx2 ~= 0;
ok = fits([rx2 rx2]) && fits([rx2 rx2 rc2]);
if ok && work
    ok = fits([n rx1 rx2]) && fits([n rc1 rc2]) && ...
         fits([rx2 max(rx1, rx2) max(rc1, rc2)]);
end
if ~ok
    fprintf('XAX1, C and x are too large!\n');
    return
end

Y = zeros(rx2 * rx2, rc2);
if ~work
    return
end

% Slice by slice: A_ic from one product of XAX1, as an (rx1*rx1) x rc1
% matrix, with column c of C_i; then x_i' * A_ic * x_i into column c.
X1 = reshape(XAX1, rx1 * rx1, rc1);
for i = 1:n
    xi = reshape(x(:, i, :), rx1, rx2);
    ci = reshape(C(:, i, :), rc1, rc2);
    for c = 1:rc2
        A = reshape(X1 * ci(:, c), rx1, rx1);
        Y(:, c) = Y(:, c) + reshape(xi' * A * xi, rx2 * rx2, 1);
    end
end
end
