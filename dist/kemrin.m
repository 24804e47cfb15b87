function Y = kemrin(XAX1, CXC2, rhs, varargin)
%KEMRIN  Solve a block-diagonal system assembled from chained three-way arrays.
%
%   Y = kemrin(XAX1, CXC2, rhs)
%
%   XAX1 is rx1 x rx1 x rc1 and CXC2 is rc1 x q1 x q2, real full double
%   arrays; rhs is a real full double array of any shape with rx1*q1*q2
%   elements, taken in storage order (rx1 x q1 x q2, (rx1*q1) x q2 and a
%   column all give the same result). Y is an (rx1*q1) x q2 matrix, always
%   two-dimensional.
%
%   For each of the q1*q2 blocks (a, b), with j = a + q1*(b - 1), it forms
%   the rx1 x rx1 matrix
%
%     A_j = sum over s of  CXC2(s, a, b) * XAX1(:, :, s)
%
%   and solves A_j * y_j = rhs_j, where rhs_j = rhs(:, a, b) of rhs seen as
%   rx1 x q1 x q2. The solution lands in rows rx1*(a - 1) + 1 to rx1*a of
%   column b of Y. A block whose matrix is exactly singular (LU factorisation
%   with row interchanges meets a pivot that is exactly zero) is left
%   unsolved, without a message: its rows of Y hold its right-hand side
%   unchanged. A block that is only nearly singular is solved like any
%   other, without a warning. Trailing extents of 1 may be left out (a plain
%   rx1 x rx1 matrix XAX1 has rc1 = 1); inputs after the third are ignored.
%   With rc1 = 0 every A_j is zero, so Y holds rhs; with rx1, q1 or q2 zero
%   Y has no elements.
%
%   A bad argument prints one of these lines and returns without an output
%   (so that Y = kemrin(...) then stops with the host's own error about the
%   unassigned output). The checks run in this order; only the first failing
%   one prints:
%
%     Specify at least XAX1,CXC2, rhs          fewer than three inputs
%     XAX1 is not a real full double array!    XAX1 is single, integer,
%                                              logical, char, complex,
%                                              sparse, a cell or a struct
%     XAX1 has more than three dimensions!     a 4th or later extent of XAX1
%                                              is not 1
%     XAX1 is not square!                      size(XAX1, 1) ~= size(XAX1, 2)
%     CXC2 is not a real full double array!    as for XAX1
%     CXC2 has more than three dimensions!     as for XAX1
%     rc1 in XAX1 and C are not consistent!    size(CXC2, 1) ~= size(XAX1, 3)
%     rhs is not a real full double array!     as for XAX1
%     rhs has more than three dimensions!      as for XAX1
%     RHS size is not consistent!              numel(rhs) ~= rx1*q1*q2
%     XAX1, CXC2 and rhs are too large!        a count the computation needs
%                                              does not fit in 64 bits (only
%                                              empty operands with huge
%                                              extents get here)
%
%   The compiled plug-in may also print "Out of memory in kemrin!" when its
%   scratch memory cannot be had; it then returns no output either.
%
%   Example:
%
%     XAX1 = [2 0; 0 1];                 % rx1 = 2, rc1 = 1
%     CXC2 = [0 1];                      % q1 = 2, q2 = 1: A_1 = 0, A_2 = XAX1
%     rhs = [5; 6; 7; 8];
%     Y = kemrin(XAX1, CXC2, rhs)        % [5; 6; 3.5; 8]: block 1 keeps rhs
%
%   When a compiled kemrin for this platform sits in the same folder as this
%   file (kemrin.mex in GNU Octave, kemrin.mexa64 or kemrin.mexw64 in MATLAB)
%   the host runs it. Otherwise the code below runs: the same checks, the
%   same messages and the same results within rounding, only slower.
%
%   See also TARVEL.

if nargin < 3
    fprintf('Specify at least XAX1,CXC2, rhs\n');
    return
end

[rx1, rc1, ok] = read_xax1(XAX1);
if ~ok
    return
end

[d, ok] = operand3(CXC2, 'CXC2');
if ~ok
    return
end
if d(1) ~= rc1
    fprintf('rc1 in XAX1 and C are not consistent!\n');
    return
end
q1 = d(2);
q2 = d(3);

[d, ok] = operand3(rhs, 'rhs');
if ~ok
    return
end
% Element counts compared exactly; a count too large to form is never that
% of an array in memory.
[ok, need] = fits([rx1 q1 q2]);
[hok, have] = fits(d);
if ~ok || ~hok || have ~= need
    fprintf('RHS size is not consistent!\n');
    return
end

if ~fits([rx1 q1]) || ~fits([rx1 rx1])
    fprintf('XAX1, CXC2 and rhs are too large!\n');
    return
end

% Every block starts as its right-hand side; a solved block replaces it.
Y = reshape(rhs, rx1 * q1, q2);
if rx1 == 0 || rc1 == 0
    return
end

X1 = reshape(XAX1, rx1 * rx1, rc1);
W = reshape(CXC2, rc1, q1 * q2);
for j = 1:q1 * q2
    A = reshape(X1 * W(:, j), rx1, rx1);
    [L, U, p] = lu(A, 'vector');
    u = diag(U);
    if all(u ~= 0)
        at = (j - 1) * rx1 + (1:rx1)';
        b = Y(at);
        Y(at) = backward(U, forward(L, b(p)));
    end
end
end

function y = forward(L, b)
% Solves L * y = b for unit lower triangular L.
m = numel(b);
y = b(:);
for k = 2:m
    y(k) = y(k) - L(k, 1:k - 1) * y(1:k - 1, 1);
end
end

function y = backward(U, b)
% Solves U * y = b for upper triangular U with no zero on its diagonal.
m = numel(b);
y = b(:);
for k = m:-1:1
    y(k) = (y(k) - U(k, k + 1:m) * y(k + 1:m, 1)) / U(k, k);
end
end
