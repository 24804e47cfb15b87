% Tests of kemrin's second output, [Y, info] = kemrin(...): each block's
% INFO as LAPACK's dgesv gives it, against Octave's own lu (the first
% exactly zero entry of diag(U)); the edge cases; Y the same with one
% output and with two; no warning for a nearly singular block; the host's
% warning state as it was after every call. Run by run_tests.m.

%!function [msg, Y, info, got, err] = call2(varargin)
%! % kemrin(...) with two outputs, capturing what it prints; got tells
%! % whether each output came back, err is the host's error if any.
%! args = varargin;
%! lasterr('');
%! msg = evalc('try, [Y, info] = kemrin(args{:}); catch, end');
%! err = lasterr();
%! got = [exist('Y', 'var') == 1, exist('info', 'var') == 1];
%! if ~got(1), Y = []; end
%! if ~got(2), info = []; end
%!endfunction

%!function k = first_zero(A)
%! % The reference: the first zero pivot of Octave's own LU with row
%! % interchanges, 0 when there is none.
%! [~, U] = lu(A);
%! k = find(diag(U) == 0, 1);
%! if isempty(k), k = 0; end
%!endfunction

%!function ok = lu_keeps_nan(A)
%! % Whether Octave's lu is a factorisation of A as far as its NaNs go: in
%! % one, each NaN of A(p, :) reaches the same entry of L * U.
%! [L, U, p] = lu(A, 'vector');
%! B = A(p, :);
%! LU = L * U;
%! ok = ~any(isnan(B(:)) & ~isnan(LU(:)));
%!endfunction

%!function y = lapack_solve(A, b)
%! % dgesv's answer from Octave's lu, with loops for the substitutions (a
%! % solve with \ sees a triangular A holding NaN and takes another way):
%! % b when a pivot is exactly zero, else U \ (L \ b(p)).
%! [L, U, p] = lu(A, 'vector');
%! y = b(p);
%! if any(diag(U) == 0), y = b; return, end
%! n = numel(b);
%! for k = 2:n, y(k) = y(k) - L(k, 1:k - 1) * y(1:k - 1); end
%! for k = n:-1:1, y(k) = (y(k) - U(k, k + 1:n) * y(k + 1:n)) / U(k, k); end
%!endfunction

%!function [XAX1, CXC2] = as_blocks(blocks, q1, q2)
%! % Operands whose q1*q2 blocks are the given matrices, in order: slice j
%! % of XAX1 is block j, and column j of CXC2 picks it.
%! XAX1 = cat(3, blocks{:});
%! CXC2 = reshape(eye(numel(blocks)), numel(blocks), q1, q2);
%!endfunction

%!function A = singular_last(n, perm)
%! % L * U with U(n, n) = 0 and every other pivot the largest entry of its
%! % column, all in exact arithmetic (multipliers of 0 or +-1/2, pivots 2 or
%! % 4, small integers elsewhere): LU with row interchanges meets its only
%! % zero pivot at the last step. perm reorders the rows, so that the
%! % interchanges have work to do.
%! L = eye(n) + tril(mod(reshape(1:n * n, n, n), 3) - 1, -1) / 2;
%! U = triu(mod(reshape(1:n * n, n, n)', 5) - 2, 1) + diag(2 + 2 * mod(1:n, 2));
%! U(n, n) = 0;
%! A = L * U;
%! A = A(perm, :);
%!endfunction

%!test
%! % Blocks built to stop at a known step, each alone and all in one call;
%! % rx1 from 2 to 12 reaches every way the fallback solves. The expected
%! % step is stated and checked against Octave's lu as well.
%! t = {[0 2 1; 0 1 3; 0 4 1], 1, 'zero first column'
%!      [0 0; 0 0], 1, 'zero matrix'
%!      [1 2; 2 4], 2, 'rank one, 2 x 2'
%!      [0 1; 0 1], 1, 'zero first column, 2 x 2'
%!      [2 1; 4 2], 2, 'second pivot zero after an interchange'
%!      singular_last(3, [1 2 3]), 3, 'last pivot, 3 x 3'
%!      singular_last(5, [5 1 4 2 3]), 5, 'last pivot, rows reordered'
%!      singular_last(8, 8:-1:1), 8, 'last pivot, 8 x 8'
%!      singular_last(9, [2 1 3:9]), 9, 'last pivot, 9 x 9'
%!      singular_last(12, [12 1:11]), 12, 'last pivot, 12 x 12'
%!      blkdiag(singular_last(3, 1:3), 7), 3, 'zero pivot before the last'
%!      [2 1; 1 3], 0, 'regular, 2 x 2'
%!      [0 1; 1 0], 0, 'regular, zero leading entry'};
%! for k = 1:rows(t)
%!   [A, want, label] = t{k, :};
%!   assert(first_zero(A) == want, label);
%!   n = rows(A);
%!   b = (1:n)';
%!   [msg, Y, info, got] = call2(A, 1, b);
%!   assert(isempty(msg) && all(got), label);
%!   assert(isequal(info, want), label);
%!   assert(isa(info, 'double') && isreal(info) && ~issparse(info), label);
%!   if want > 0
%!     assert(isequal(Y, b), label);
%!   else
%!     assert(close_to(Y, A \ b), label);
%!   end
%! end
%! % The same blocks of one size together, as a q1 x q2 grid, among regular
%! % blocks (enough of them to take the all-blocks-at-once way as well).
%! for n = [2 3 8 9 12]
%!   rand('state', n);
%!   sing = t(cellfun(@rows, t(:, 1)) == n, :);
%!   reg = arrayfun(@(j) rand(n) + n * eye(n), 1:40 - rows(sing), 'UniformOutput', false);
%!   blocks = [reg(1:7), sing(:, 1)', reg(8:end)];
%!   [XAX1, CXC2] = as_blocks(blocks, 5, 8);
%!   rhs = rand(n, 40);
%!   [Y, info] = kemrin(XAX1, CXC2, rhs);
%!   want = zeros(5, 8);
%!   want(7 + (1:rows(sing))) = [sing{:, 2}];
%!   assert(isequal(info, want), sprintf('rx1 = %d', n));
%!   assert(isequal(info, reshape(cellfun(@first_zero, blocks), 5, 8)), ...
%!          sprintf('rx1 = %d', n));
%!   assert(close_to(Y, ref_kemrin(XAX1, CXC2, rhs)), sprintf('rx1 = %d', n));
%! end

%!test
%! % Random blocks: every block solved, info all zeros, Y that of one
%! % output bit for bit; blocks of CXC2's zero columns stop at pivot 1.
%! randn('state', 11);
%! shapes = [1 2 3 4; 2 3 5 5; 3 2 2 2; 3 2 6 6; 5 1 7 7; 8 2 2 3; 8 3 7 7; 9 2 3 3
%!           16 2 4 5; 33 2 2 1];
%! for k = 1:rows(shapes)
%!   e = num2cell(shapes(k, :));
%!   [rx1, rc1, q1, q2] = e{:};
%!   XAX1 = randn(rx1, rx1, rc1);
%!   CXC2 = randn(rc1, q1, q2);
%!   rhs = randn(rx1, q1, q2);
%!   [Y, info] = kemrin(XAX1, CXC2, rhs);
%!   label = mat2str(shapes(k, :));
%!   assert(isequal(size(info), [q1 q2]) && all(info(:) == 0), label);
%!   assert(isequal(Y, kemrin(XAX1, CXC2, rhs)), label);
%!   assert(close_to(Y, ref_kemrin(XAX1, CXC2, rhs), 1e-8), label);
%!   CXC2(:, [1 end]) = 0;
%!   [Y, info] = kemrin(XAX1, CXC2, rhs);
%!   want = zeros(q1, q2);
%!   want([1 end]) = 1;
%!   assert(isequal(info, want), label);
%!   assert(isequal(Y, kemrin(XAX1, CXC2, rhs)), label);
%!   assert(close_to(Y, ref_kemrin(XAX1, CXC2, rhs), 1e-8), label);
%! end

%!test
%! % Edge cases: rc1 = 0 makes every block the zero matrix, stopped at its
%! % first pivot; rx1 = 0 makes every block a 0 x 0 system, solved; no
%! % blocks give an empty q1 x q2 info.
%! z = {'rc1 = 0', zeros(2, 2, 0), zeros(0, 3, 4), rand(2, 3, 4), ones(3, 4), [6 4]
%!      'rc1 = 0, rx1 = 1', zeros(1, 1, 0), zeros(0, 2, 1), [5 6], ones(2, 1), [2 1]
%!      'rx1 = 0', zeros(0, 0, 2), rand(2, 3, 4), [], zeros(3, 4), [0 4]
%!      'rx1 = 0, rc1 = 0', zeros(0, 0, 0), zeros(0, 2, 2), [], zeros(2, 2), [0 2]
%!      'q1 = 0', rand(2, 2, 2), rand(2, 0, 3), [], zeros(0, 3), [0 3]
%!      'q2 = 0', rand(2, 2, 2), rand(2, 3, 0), [], zeros(3, 0), [6 0]
%!      'q1 = q2 = 0', rand(2, 2, 2), rand(2, 0, 0), [], zeros(0, 0), [0 0]};
%! for k = 1:rows(z)
%!   [label, XAX1, CXC2, rhs, want, ysize] = z{k, :};
%!   [msg, Y, info, got] = call2(XAX1, CXC2, rhs);
%!   assert(isempty(msg) && all(got), label);
%!   assert(isequal(info, want) && isa(info, 'double'), label);
%!   assert(isequal(size(Y), ysize), label);
%!   assert(isequal(Y, kemrin(XAX1, CXC2, rhs)), label);
%!   if all(ysize)
%!     assert(isequal(Y, reshape(rhs, ysize)), label);
%!   end
%! end

%!test
%! % A refused call returns neither output; with two outputs the count of
%! % outcomes must fit as well; more than two outputs is the host's error.
%! m = {{rand(2, 3), 1, 1}, 'XAX1 is not square!'
%!      {rand(2, 2), rand(1, 2), rand(5, 1)}, 'RHS size is not consistent!'
%!      {single(1), 1, 1}, 'XAX1 is not a real full double array!'
%!      {zeros(0, 0, 0), zeros(0, 2^31, 2^31), []}, 'XAX1, CXC2 and rhs are too large!'};
%! for k = 1:rows(m)
%!   [msg, Y, info, got, err] = call2(m{k, 1}{:});
%!   assert(strcmp(msg, [m{k, 2} "\n"]), 'printed "%s" for "%s"', msg, m{k, 2});
%!   assert(~any(got), m{k, 2});
%!   assert(~isempty(strfind(err, 'element number 1 undefined in return list')), err);
%! end
%! % One output: the count of outcomes is not formed.
%! [msg, Y, got] = call('kemrin', zeros(0, 0, 0), zeros(0, 2^31, 2^31), []);
%! assert(isempty(msg) && got && isequal(size(Y), [0 2^31]));
%! try
%!   [a, b, c] = kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]);
%!   err = '';
%! catch e
%!   err = e.message;
%! end
%! assert(~isempty(strfind(err, 'element number 3 undefined in return list')), err);

%!test
%! % Blocks holding NaN or Inf: whether a NaN may be a pivot is LAPACK's to
%! % say, as in Octave's lu, and Inf must not keep a block from being
%! % factored. A NaN in XAX1 reaches every block (0 * NaN is NaN); a NaN
%! % weight in CXC2 only its own block, the others are solved as usual.
%! big = blkdiag(eye(8), [0 1; NaN 1]);
%! t = {[NaN 1; 0 1], [0 1; NaN 1], [1 NaN; 0 0], [NaN 0 0; 0 1 0; 0 0 1], ...
%!      [0 1 2; NaN 3 4; 5 6 7], [0 1 1; 0 2 NaN; 0 3 1], [2 1; 1 NaN], big, ...
%!      [Inf 0; 0 1], [1 2; Inf 1], blkdiag(eye(9), [1 2; Inf 1])};
%! for k = 1:numel(t)
%!   A = t{k};
%!   n = rows(A);
%!   w = [1 -2 4];
%!   rhs = reshape(1:3 * n, n, 3);
%!   [Y, info] = kemrin(A, w, rhs);
%!   label = mat2str(A);
%!   if ~lu_keeps_nan(A)
%!     % This LAPACK's dgetrf (OpenBLAS 0.3.29 and later) drops a NaN
%!     % pivot here, so Octave's lu is no reference for dgesv's verdict.
%!     printf('note: lu is no factorisation of %s on this BLAS\n', label);
%!     continue
%!   end
%!   assert(isequal(info, arrayfun(@(c) first_zero(c * A), w')), label);
%!   for j = 1:3
%!     y = Y(n * (j - 1) + (1:n));
%!     r = lapack_solve(w(j) * A, rhs(:, j));
%!     assert(isequal(isnan(y), isnan(r)) && close_to(y(~isnan(y)), r(~isnan(r))), label);
%!   end
%! end
%! rand('state', 13);
%! for n = [2 3 9]
%!   XAX1 = rand(n, n, 2) + repmat(n * eye(n), [1 1 2]);
%!   CXC2 = rand(2, 2, 3);
%!   CXC2(1, 2, 2) = NaN;
%!   rhs = rand(n, 2, 3);
%!   [Y, info] = kemrin(XAX1, CXC2, rhs);
%!   assert(isequal(info, zeros(2, 3)));
%!   assert(all(isnan(Y(n + 1:2 * n, 2))) && nnz(isnan(Y)) == n);
%!   R = ref_kemrin(XAX1, CXC2, rhs);
%!   assert(close_to(Y(~isnan(Y)), R(~isnan(Y))));
%! end

%!test
%! % A regular block whose condition estimate is zero (entries 1e-200 and
%! % 1e200): no pivot is zero, so it is solved, without a warning.
%! A = diag([1e-200, ones(1, 9), 1e200]);
%! b = (1:11)';
%! lastwarn('');
%! [msg, Y, info] = call2(A, 1, b);
%! assert(isempty(msg) && isempty(lastwarn()));
%! assert(info, 0);
%! assert(close_to(Y, b ./ diag(A)));

%!test
%! % A nearly singular block is solved like any other and prints nothing,
%! % with the host's warnings on; small blocks and large ones, alone and
%! % among others.
%! ids = {'Octave:singular-matrix', 'Octave:nearly-singular-matrix'};
%! old = [warning('query', ids{1}), warning('query', ids{2})];
%! warning('on', ids{1});
%! warning('on', ids{2});
%! randn('state', 12);
%! B = randn(12);
%! B(:, end) = B(:, 1:end - 1) * randn(11, 1) + 2^-54 * randn(12, 1);
%! t = {[1 1; 1 1 + 2^-52], [1 0 0; 0 1 1; 0 1 1 + 2^-52], ...
%!      diag([ones(1, 9), 2^-60]), B};
%! for k = 1:numel(t)
%!   A = t{k};
%!   n = rows(A);
%!   assert(rcond(A) < eps);
%!   [XAX1, CXC2] = as_blocks({A, eye(n), A}, 3, 1);
%!   rhs = randn(n, 3);
%!   lastwarn('');
%!   [msg, Y, info] = call2(XAX1, CXC2, rhs);
%!   assert(isempty(msg), msg);
%!   assert(isempty(lastwarn()), lastwarn());
%!   f = first_zero(A);
%!   assert(isequal(info, [f; 0; f]));
%!   for j = find([f 0 f] == 0 & [1 0 1])
%!     y = Y(n * (j - 1) + (1:n));
%!     assert(norm(A * y - rhs(:, j)) <= 1e-12 * norm(A) * norm(y));
%!   end
%!   assert(Y(n + 1:2 * n), rhs(:, 2));
%! end
%! warning(old);

%!test
%! % The warning state is as it was after a call, whatever it was: after a
%! % solve, after a refusal, and after a call that fails part way (here an
%! % lu that raises an error, reached through an exactly singular block).
%! ids = {'Octave:singular-matrix', 'Octave:nearly-singular-matrix'};
%! old = [warning('query', ids{1}), warning('query', ids{2})];
%! A = singular_last(10, 1:10);
%! [XAX1, CXC2] = as_blocks({A, eye(10) + 1, diag([ones(1, 9), 2^-60])}, 1, 3);
%! rhs = ones(10, 3);
%! dir = tempname();
%! mkdir(dir);
%! fid = fopen(fullfile(dir, 'lu.m'), 'w');
%! fprintf(fid, 'function varargout = lu(varargin)\nerror(''test:lu'', ''lu fails'');\nend\n');
%! fclose(fid);
%! states = {'on', 'on'; 'off', 'on'; 'on', 'off'; 'error', 'error'; 'off', 'error'};
%! for s = 1:rows(states)
%!   for kind = {'solve', 'refused', 'failed'}
%!     warning(states{s, 1}, ids{1});
%!     warning(states{s, 2}, ids{2});
%!     switch kind{1}
%!       case 'solve'
%!         [Y, info] = kemrin(XAX1, CXC2, rhs);
%!         assert(info, [10 0 0]);
%!       case 'refused'
%!         evalc('kemrin(XAX1, CXC2, rhs(1:end - 1))');
%!       case 'failed'
%!         shadow = warning('off', 'Octave:shadowed-function');
%!         addpath(dir);
%!         try
%!           kemrin(XAX1, CXC2, rhs);
%!         catch
%!         end
%!         rmpath(dir);
%!         warning(shadow);
%!         clear lu
%!     end
%!     now = [warning('query', ids{1}), warning('query', ids{2})];
%!     assert(isequal({now.state}, states(s, :)), ...
%!            sprintf('%s, %s: %s', states{s, :}, kind{1}));
%!   end
%! end
%! warning(old);
%! confirm_recursive_rmdir(false, 'local');
%! rmdir(dir, 's');
