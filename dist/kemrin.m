function varargout = kemrin(XAX1, CXC2, rhs, varargin)
%KEMRIN  Solve a block-diagonal system assembled from chained three-way arrays.
%
%   Y = kemrin(XAX1, CXC2, rhs)
%   [Y, info] = kemrin(XAX1, CXC2, rhs)
%
%   XAX1 is rx1 x rx1 x rc1 and CXC2 is rc1 x q1 x q2, real full double
%   arrays; rhs is a real full double array of any shape of at most three
%   dimensions (trailing extents of 1 allowed) with rx1*q1*q2 elements,
%   taken in storage order (rx1 x q1 x q2, (rx1*q1) x q2 and a column all
%   give the same result). Y is an (rx1*q1) x q2 matrix, always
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
%   The second output info is a q1 x q2 matrix telling how each block went:
%   info(a, b) is 0 when block (a, b) was solved, and i > 0 when its LU
%   factorisation (row interchanges choosing the first entry of largest
%   magnitude, as LAPACK's dgesv does) met an exactly zero pivot first at
%   step i, so that the block kept its right-hand side; i is the INFO that
%   dgesv returns for that block. With rc1 = 0 every entry is 1, with
%   rx1 = 0 every entry is 0, and with q1 or q2 zero info has no elements.
%   Y is the same with one output or two. Asking for more than two outputs
%   stops with the host's own error.
%
%   A bad argument prints one of these lines and returns no output, so that
%   Y = kemrin(...) then stops with the host's own error about the missing
%   output (in GNU Octave "value on right hand side of assignment is
%   undefined", from the plug-in and from this file alike). The checks run
%   in this order; only the first failing one prints:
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
%                                              (with two outputs, q1*q2 as
%                                              well) does not fit in 64 bits
%                                              (only empty operands with
%                                              huge extents get here); in an
%                                              Octave whose BLAS takes 32-bit
%                                              integers, also rx1*q1*q2, or
%                                              rx1*rx1 or rc1 where blocks
%                                              are solved, above 2^31-1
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
%     [Y, info] = kemrin(XAX1, CXC2, rhs)  % info = [1; 0]: zero pivot at 1
%     [Y2, info2] = kemrin([1 2; 2 4], 1, [5; 6])  % info2 = 2, Y2 = [5; 6]
%
%   When a compiled kemrin for this platform sits in the same folder as this
%   file (kemrin.mex in GNU Octave; in MATLAB kemrin.mexa64 or kemrin.mexw64
%   from the zip, or kemrin.mexmaca64 or kemrin.mexmaci64 built on macOS
%   from the source) the host runs it. Otherwise the .m code runs, this
%   file with its helpers in private/: the same checks and messages, and
%   the same blocks left unsolved, each decided by the host's own LU (lu)
%   as the plug-in's dgesv decides it, whatever the number of blocks in
%   the call. What may differ from the plug-in:
%     - the last bits of the solutions (the .m code eliminates small
%       blocks all at once, in another order than LAPACK);
%     - where a pivot is subnormal (below realmin): the .m code divides
%       by it, as reference LAPACK does, while the plug-in gives whatever
%       its LAPACK gives; in GNU Octave on Debian 12,
%       kemrin([1e-310 1; 0 1], 1, [1; 1]) is [NaN; NaN] from the plug-in
%       and [0; 1] from this file;
%     - the values of a block that a NaN or Inf reaches: both give what
%       IEEE arithmetic gives in their order of operations, and the
%       plug-in's own answer differs from one BLAS to another:
%       kemrin(ones(1, 1, 3), [1; NaN; 2], 0) is NaN on OpenBLAS and 0 on
%       the reference BLAS, whose triangular solve skips zero entries;
%     - info, where the host's LAPACK itself decides a block one way in
%       dgetrf, which the host's lu calls and this file asks, and another
%       in dgesv, which the plug-in calls: OpenBLAS 0.3.29 and later do so
%       for some blocks holding NaN or subnormal numbers.
%   It works in chunks of a few MB.
%
%   See also TARVEL.

% The checks are written out in line, in the plug-in's order: at small
% sizes a call costs little more than its checks, and a helper function
% would cost as much as all of them. An operand is looked at only once
% those before it have passed.
if nargin < 3
    fprintf('Specify at least XAX1,CXC2, rhs\n');
    return
end
if ~isa(XAX1, 'double') || ~isreal(XAX1) || issparse(XAX1)
    fprintf('XAX1 is not a real full double array!\n');
    return
end
[n, d2, rc1, d4] = size(XAX1);
if d4 ~= 1
    fprintf('XAX1 has more than three dimensions!\n');
    return
end
if d2 ~= n
    fprintf('XAX1 is not square!\n');
    return
end
if ~isa(CXC2, 'double') || ~isreal(CXC2) || issparse(CXC2)
    fprintf('CXC2 is not a real full double array!\n');
    return
end
[d1, q1, q2, d4] = size(CXC2);
if d4 ~= 1
    fprintf('CXC2 has more than three dimensions!\n');
    return
end
if d1 ~= rc1
    fprintf('rc1 in XAX1 and C are not consistent!\n');
    return
end
if ~isa(rhs, 'double') || ~isreal(rhs) || issparse(rhs)
    fprintf('rhs is not a real full double array!\n');
    return
end
[d1, d2, d3, d4] = size(rhs);
if d4 ~= 1
    fprintf('rhs has more than three dimensions!\n');
    return
end
% Element counts compared exactly: both products are exact below 2^53, and
% a count at or above it is never that of an array in memory.
if d1 * d2 * d3 ~= n * q1 * q2
    fprintf('RHS size is not consistent!\n');
    return
end
% The counts the plug-in forms, rx1*q1 and rx1*rx1 and with two outputs
% q1*q2, are below 2^52 when rx1 + q1 + q2 is below 2^26; only larger
% extents need the exact test.
if n + q1 + q2 >= 67108864 && ...
        ~(fits([n q1]) && fits([n n]) && (nargout < 2 || fits([q1 q2])))
    fprintf('XAX1, CXC2 and rhs are too large!\n');
    return
end

q = q1 * q2;
if n == 0 || q == 0 || rc1 == 0
    % No solve runs. With rc1 = 0 every block is the zero matrix, exactly
    % singular at its first pivot, and keeps its rhs.
    stop = n ~= 0 && q ~= 0;
    varargout = {reshape(rhs, n * q1, q2)};
    if nargout > 1
        varargout{2} = stop * ones(q1, q2);
    end
    return
end
% Each block's result depends on that block alone, never on how many
% others the call holds: blocks of up to 8 x 8 are eliminated all at once,
% larger ones solved one at a time, both in chunks of a few MB. The
% solvers are in private/ (kemrin_*.m).
if n <= 8
    % One block to a row of C.' * P: A(j, r + n*(p-1)) is A_j(r, p).
    P = reshape(permute(XAX1, [3 1 2]), rc1, n * n);
    m = floor(524288 / (n * (n + 1)));
    X1 = reshape(XAX1, n * n, rc1);
    if q <= m
        [Y, z] = kemrin_batch(CXC2(:, :), P, X1, reshape(rhs, n, q), n);
    else
        [Y, z] = kemrin_by_chunk(CXC2, P, X1, reshape(rhs, n, q), n, q, m);
    end
else
    [Y, z] = kemrin_by_block(XAX1, CXC2, rhs, n, rc1, q);
end
varargout = {reshape(Y, n * q1, q2)};
if nargout > 1
    % The first zero pivot of each block, 0 where there is none (max over
    % doubles, which both hosts take).
    [f, info] = max(double(z), [], 2);
    info(~f) = 0;
    varargout{2} = reshape(info, q1, q2);
end
end

%!test
%! % The example above: block 1 has the zero matrix and keeps its right-hand
%! % side, block 2 is solved.
%! assert(kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]), [5; 6; 3.5; 8]);

%!test
%! % Each block solved against Octave's own solve of the block's matrix,
%! % with extents that all differ; rhs taken in storage order whatever its
%! % shape; a block that needs a row interchange; an exactly singular one.
%! rx1 = 3; rc1 = 2; q1 = 4; q2 = 2;
%! XAX1 = reshape(sin(1:rx1 * rx1 * rc1), rx1, rx1, rc1);
%! XAX1(:, :, 1) = XAX1(:, :, 1) + 4 * eye(rx1);
%! CXC2 = reshape(1 + cos(1:rc1 * q1 * q2) .^ 2, rc1, q1, q2);
%! CXC2(:, 2, 1) = [0; 0];
%! rhs = reshape(sin(3 * (1:rx1 * q1 * q2)), rx1, q1, q2);
%! R = zeros(rx1 * q1, q2);
%! for b = 1:q2
%!   for a = 1:q1
%!     A = zeros(rx1);
%!     for s = 1:rc1
%!       A = A + CXC2(s, a, b) * XAX1(:, :, s);
%!     end
%!     if any(A(:))
%!       R(rx1 * (a - 1) + (1:rx1), b) = A \ rhs(:, a, b);
%!     else
%!       R(rx1 * (a - 1) + (1:rx1), b) = rhs(:, a, b);
%!     end
%!   end
%! end
%! Y = kemrin(XAX1, CXC2, rhs);
%! assert(size(Y), [rx1 * q1, q2]);
%! assert(Y, R, 1e-12 * max(abs(R(:))));
%! assert(kemrin(XAX1, CXC2, rhs(:)), Y);
%! assert(kemrin(XAX1, CXC2, reshape(rhs, q2, q1, rx1)), Y);
%! assert(kemrin([0 1; 1 0], 1, [5; 6]), [6; 5]);
%! assert(kemrin([1 2; 2 4], 1, [5; 6]), [5; 6]);

%!function got = gives_output_kemrin(args)
%!  % Whether Y = kemrin(args{:}) gives Y; the host's error for a missing
%!  % output is caught here, so that evalc gets a plain call.
%!  got = false;
%!  try
%!    Y = kemrin(args{:});
%!    got = exist('Y', 'var') == 1;
%!  catch
%!  end
%!endfunction

%!test
%! % A bad argument prints its one line and gives no output.
%! t = {{1, 1}, 'Specify at least XAX1,CXC2, rhs'
%!      {ones(2, 3), 1, 1}, 'XAX1 is not square!'
%!      {ones(2, 2, 2), ones(3, 1), ones(2, 1)}, 'rc1 in XAX1 and C are not consistent!'
%!      {eye(2), ones(1, 3), ones(5, 1)}, 'RHS size is not consistent!'
%!      {eye(2), int8(1), ones(2, 1)}, 'CXC2 is not a real full double array!'
%!      {eye(2), 1, complex(ones(2, 1))}, 'rhs is not a real full double array!'};
%! for k = 1:size(t, 1)
%!   args = t{k, 1};
%!   got = [];
%!   msg = evalc('got = gives_output_kemrin(args);');
%!   assert(msg, sprintf('%s\n', t{k, 2}));
%!   assert(got, false);
%! end

%!test
%! % The second output: 0 for a solved block, the step of the first exactly
%! % zero pivot for one left unsolved.
%! [Y, info] = kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]);
%! assert(Y, [5; 6; 3.5; 8]);
%! assert(info, [1; 0]);
%! [Y, info] = kemrin([1 2; 2 4], [1 1 0], [5; 6; 5; 6; 7; 8]);
%! assert(Y, [5; 6; 5; 6; 7; 8]);
%! assert(info, [2; 2; 1]);
