function varargout = tarvel(XAX1, C, x, varargin)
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
%   A bad argument prints one of these lines and returns no output, so that
%   Y = tarvel(...) then stops with the host's own error about the missing
%   output (in GNU Octave "value on right hand side of assignment is
%   undefined", from the plug-in and from this file alike). The checks run
%   in this order; only the first failing one prints:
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
%                                              extents get here); in an
%                                              Octave whose BLAS takes 32-bit
%                                              integers, also a count handed
%                                              to it above 2^31-1
%
%   In such an Octave a call refused for a count that holds rc2 can be
%   split over C's third extent: column c of Y depends only on C(:, :, c),
%   so tarvel(XAX1, C(:, :, 1:m), x) and tarvel(XAX1, C(:, :, m+1:end), x)
%   side by side give Y.
%
%   The compiled plug-in may also print "Out of memory in tarvel!" when its
%   scratch memory cannot be had; it then returns no output either. With rc2
%   zero, and n, rx1, rc1 and rx2 not, Y has no elements, but the plug-in
%   still takes its scratch, two buffers of rx2*max(rx1, rx2)*rc1 doubles
%   among it: where that cannot be had it prints this line where the code
%   below returns the empty Y. So tarvel(1, zeros(1, 1, 0), ones(1, 1, 2^20))
%   is refused by the plug-in, whose buffers would take 8 TiB each, and
%   gives a 2^40 x 0 Y from this file.
%
%   Example:
%
%     XAX1 = [1 2; 3 4];                 % rx1 = 2, rc1 = 1
%     C = 1;                             % n = 1, rc2 = 1
%     x = reshape([1 0 1 1], 2, 1, 2);   % x_1 = [1 1; 0 1], rx2 = 2
%     Y = tarvel(XAX1, C, x)             % [1; 4; 3; 10], x_1' * XAX1 * x_1
%
%   When a compiled tarvel for this platform sits in the same folder as this
%   file (tarvel.mex in GNU Octave; in MATLAB tarvel.mexa64 or tarvel.mexw64
%   from the zip, or tarvel.mexmaca64 or tarvel.mexmaci64 built on macOS
%   from the source) the host runs it. Otherwise the code below runs: the
%   same checks and messages, and the same sums, which may differ from the
%   plug-in's in the last bits: they are formed in another order, with the
%   host's BLAS. Where a NaN or Inf reaches an element of Y, both give what
%   IEEE arithmetic gives in their order of operations, and the plug-in's
%   own answer differs from one BLAS to another (some skip zero factors). It
%   works a chunk of slices at a time, each chunk's products about as large
%   as x (or 4 MB where x is smaller); its working memory is a few times
%   that: 61 MB for 16 MB of x with rc1 = 64, in GNU Octave 7.3.
%
%   See also KEMRIN.

% The checks are written out in line, in the plug-in's order: at small
% sizes a call costs little more than its checks, and a helper function
% would cost as much as all of them. An operand is looked at only once
% those before it have passed.
if nargin < 3
    fprintf('Specify at least XAX1,C,x\n');
    return
end
if ~isa(XAX1, 'double') || ~isreal(XAX1) || issparse(XAX1)
    fprintf('XAX1 is not a real full double array!\n');
    return
end
[rx1, d2, rc1, d4] = size(XAX1);
if d4 ~= 1
    fprintf('XAX1 has more than three dimensions!\n');
    return
end
if d2 ~= rx1
    fprintf('XAX1 is not square!\n');
    return
end
if ~isa(C, 'double') || ~isreal(C) || issparse(C)
    fprintf('C is not a real full double array!\n');
    return
end
[d1, n, rc2, d4] = size(C);
if d4 ~= 1
    fprintf('C has more than three dimensions!\n');
    return
end
if d1 ~= rc1
    fprintf('rc1 in XAX1 and C are not consistent!\n');
    return
end
if ~isa(x, 'double') || ~isreal(x) || issparse(x)
    fprintf('x is not a real full double array!\n');
    return
end
[d1, d2, rx2, d4] = size(x);
if d4 ~= 1
    fprintf('x has more than three dimensions!\n');
    return
end
if d1 ~= rx1
    fprintf('rx1 in XAX1 and x are not consistent!\n');
    return
end
if d2 ~= n
    fprintf('n in C and x are not consistent!\n');
    return
end
% Below 2^17 an extent keeps every count the plug-in forms below 2^51;
% only larger ones need the exact test, and zero extents with them the
% plain answer.
if rx1 + rc1 + n + rc2 + rx2 >= 131072 && ~counts_fit(rx1, rc1, n, rc2, rx2)
    fprintf('XAX1, C and x are too large!\n');
    return
end
% With rx1, rc1 or n zero every sum is empty and Y is zero, whatever x
% holds (a product with it would turn its Inf and NaN into NaN).
if ~(rx1 && rc1 && n && rc2 && rx2)
    varargout = {zeros(rx2 * rx2, rc2)};
    return
end

% Four ways to the same sums, chosen by size. At small sizes the cost is
% the number of statements, so the first two have a fixed number of them
% whatever n; the others loop over the slices with products of full size.
if rx1 * rx2 <= 16 && rx1 * rx1 * n * rx2 * rx2 * (rc2 + 1) <= 65536
    % K(r, p, i, k, a) = x(r, i, k) * x(p, i, a) and M(r, p, i, c) = A_ic(r, p):
    % Y((k, a), c) is one product over (r, p, i).
    M = reshape(reshape(XAX1, rx1 * rx1, rc1) * C(:, :), rx1 * rx1 * n, rc2);
    K = reshape(x, rx1, 1, n, rx2) .* reshape(x, 1, rx1, n, 1, rx2);
    varargout = {reshape(K, rx1 * rx1 * n, rx2 * rx2)' * M};
elseif rx1 * rc1 * n * rx2 * rc2 <= 8192 || (rc1 * rc2 <= 4 && rx1 * rx2 <= 4096)
    % V(r, s, i, a) = (XAX1(:, :, s) * x_i)(r, a) in one product; the sum
    % over s with C(s, i, c), elementwise, gives
    % G(r, i, a, c) = (A_ic * x_i)(r, a), and Y(k, (a, c)) is one product
    % over (r, i).
    P = permute(XAX1, [2 1 3]);
    V = P(:, :)' * x(:, :);
    G = sum(reshape(V, rx1, rc1, n, rx2) .* reshape(C, 1, rc1, n, 1, rc2), 2);
    varargout = {reshape(reshape(x, rx1 * n, rx2)' * ...
                         reshape(G, rx1 * n, rx2 * rc2), rx2 * rx2, rc2)};
elseif rx1 >= 128 && rx2 >= 128
    varargout = {by_pair(XAX1, C, x, rx1, rc1, n, rc2, rx2)};
else
    varargout = {by_slice(XAX1, C, x, rx1, rc1, n, rc2, rx2)};
end
end

function Y = by_slice(XAX1, C, x, rx1, rc1, n, rc2, rx2)
% V as above for a chunk of slices at a time, laid out as V(r, a, s, i),
% then per slice one product for the sum over s and one for
% x_i' * (A_ic * x_i), all c at once. A chunk's V holds about as many
% doubles as x, or 4 MB when x is smaller, so that the working memory stays
% a small multiple of the operands. When XAX1 is the larger operand the
% contraction starts from its rows instead, giving Y with k and a swapped,
% and the result is transposed at the end: one copy of Y instead of one of
% XAX1.
turn = rx1 * rx1 * rc1 > 4 * rx2 * rx2 * rc2;
% W' * x(:, :) is V; the transpose is left to the product.
if turn
    W = XAX1(:, :);
else
    P = permute(XAX1, [2 1 3]);
    W = P(:, :);
end
Cp = permute(C, [1 3 2]);
X = permute(x, [1 3 2]);
h = max(1, floor(max(524288, numel(x)) / (rx1 * rc1 * rx2)));
if n <= h
    % All slices in one product.
    V = reshape(permute(reshape(W' * x(:, :), rx1, rc1, n, rx2), [1 4 2 3]), ...
                rx1 * rx2, rc1, n);
    Y = X(:, :, 1)' * reshape(V(:, :, 1) * Cp(:, :, 1), rx1, rx2 * rc2);
    for i = 2:n
        Y = Y + X(:, :, i)' * reshape(V(:, :, i) * Cp(:, :, i), rx1, rx2 * rc2);
    end
else
    Y = 0;
    for i0 = 1:h:n
        is = i0:min(n, i0 + h - 1);
        V = W' * reshape(x(:, is, :), rx1, numel(is) * rx2);
        V = reshape(permute(reshape(V, rx1, rc1, numel(is), rx2), [1 4 2 3]), ...
                    rx1 * rx2, rc1, numel(is));
        for k = 1:numel(is)
            Y = Y + X(:, :, is(k))' * reshape(V(:, :, k) * Cp(:, :, is(k)), rx1, rx2 * rc2);
        end
    end
end
if turn
    Y = permute(reshape(Y, rx2, rx2, rc2), [2 1 3]);
end
Y = reshape(Y, rx2 * rx2, rc2);
end

function Y = by_pair(XAX1, C, x, rx1, rc1, n, rc2, rx2)
% Large operands: per slice the A_ic, as many c at once as fit in about the
% size of XAX1 (or 4 MB), then for each c x_i' * A_ic * x_i, every product
% of full size and no copy of anything larger than one slice.
X1 = reshape(XAX1, rx1 * rx1, rc1);
Cp = permute(C, [1 3 2]);
X = permute(x, [1 3 2]);
g = max(1, floor(max(524288, numel(XAX1)) / (rx1 * rx1)));
Yc = cell(1, rc2);
Yc(:) = {zeros(rx2, rx2)};
for i = 1:n
    xi = X(:, :, i);
    for c0 = 1:g:rc2
        cs = c0:min(rc2, c0 + g - 1);
        A = reshape(X1 * Cp(:, cs, i), rx1, rx1, numel(cs));
        for k = 1:numel(cs)
            Yc{cs(k)} = Yc{cs(k)} + xi' * (A(:, :, k) * xi);
        end
    end
end
Y = reshape([Yc{:}], rx2 * rx2, rc2);
end

function ok = counts_fit(rx1, rc1, n, rc2, rx2)
% The plug-in's size test: the output, and when there is work the two
% slice stores and the scratch buffers.
ok = fits([rx2 rx2]) && fits([rx2 rx2 rc2]);
if ok && n ~= 0 && rx1 ~= 0 && rc1 ~= 0 && rx2 ~= 0
    ok = fits([n rx1 rx2]) && fits([n rc1 rc2]) && ...
         fits([rx2 max(rx1, rx2) max(rc1, rc2)]);
end
end

%!test
%! % The example above: x_1' * XAX1 * x_1, the rows of XAX1 meeting the
%! % first index of the result.
%! assert(tarvel([1 2; 3 4], 1, reshape([1 0 1 1], 2, 1, 2)), [1; 4; 3; 10]);

%!test
%! % The closed form, on operands whose five extents all differ, and on
%! % two-dimensional operands with the trailing extents of 1 left out.
%! rx1 = 3; rc1 = 2; n = 4; rc2 = 3; rx2 = 2;
%! XAX1 = reshape(sin(1:rx1 * rx1 * rc1), rx1, rx1, rc1);
%! C = reshape(cos(1:rc1 * n * rc2), rc1, n, rc2);
%! x = reshape(sin(2 * (1:rx1 * n * rx2)), rx1, n, rx2);
%! R = zeros(rx2, rx2, rc2);
%! for k = 1:rx2
%!   for a = 1:rx2
%!     for c = 1:rc2
%!       for i = 1:n
%!         for s = 1:rc1
%!           R(k, a, c) = R(k, a, c) + C(s, i, c) * x(:, i, k)' * XAX1(:, :, s) * x(:, i, a);
%!         end
%!       end
%!     end
%!   end
%! end
%! Y = tarvel(XAX1, C, x);
%! assert(size(Y), [rx2 * rx2, rc2]);
%! assert(Y, reshape(R, rx2 * rx2, rc2), 1e-12 * max(abs(R(:))));
%! y = 0;
%! for i = 1:n
%!   y = y + C(1, i, 1) * x(:, i, 1)' * XAX1(:, :, 1) * x(:, i, 1);
%! end
%! assert(tarvel(XAX1(:, :, 1), C(1, :, 1), x(:, :, 1)), y, 1e-12 * max(1, abs(y)));

%!function got = gives_output_tarvel(args)
%!  % Whether Y = tarvel(args{:}) gives Y; the host's error for a missing
%!  % output is caught here, so that evalc gets a plain call.
%!  got = false;
%!  try
%!    Y = tarvel(args{:});
%!    got = exist('Y', 'var') == 1;
%!  catch
%!  end
%!endfunction

%!test
%! % A bad argument prints its one line and gives no output.
%! t = {{1, 1}, 'Specify at least XAX1,C,x'
%!      {ones(2, 3), 1, 1}, 'XAX1 is not square!'
%!      {ones(2, 2, 2), ones(3, 1), ones(2, 1)}, 'rc1 in XAX1 and C are not consistent!'
%!      {ones(2, 2), ones(1, 3), ones(3, 3)}, 'rx1 in XAX1 and x are not consistent!'
%!      {ones(2, 2), ones(1, 3), ones(2, 4)}, 'n in C and x are not consistent!'
%!      {single(ones(2, 2)), 1, 1}, 'XAX1 is not a real full double array!'
%!      {ones(2, 2), 1, ones(2, 1, 1, 2)}, 'x has more than three dimensions!'};
%! for k = 1:size(t, 1)
%!   args = t{k, 1};
%!   got = [];
%!   msg = evalc('got = gives_output_tarvel(args);');
%!   assert(msg, sprintf('%s\n', t{k, 2}));
%!   assert(got, false);
%! end
