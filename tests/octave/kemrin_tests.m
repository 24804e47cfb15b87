% Tests of kemrin in the host: results against ref_kemrin (Octave's own
% arithmetic: \ per block, exact singularity from lu), rhs shapes, zero
% extents and messages. Run by run_tests.m against whichever kemrin is
% first on the path.

%!test
%! % Worked example: block 1 has the zero matrix and keeps 5, 6; block 2
%! % has diag(2, 1) and gives 3.5, 8.
%! [msg, Y, got] = call('kemrin', [2 0; 0 1], [0 1], [5; 6; 7; 8]);
%! assert(msg, '');
%! assert(got);
%! assert(Y, [5; 6; 3.5; 8]);
%! assert(ref_kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]), [5; 6; 3.5; 8]);

%!test
%! % Exact singularity is what LU with row interchanges meets: a zero
%! % leading entry is no obstacle, an exactly rank-deficient block is.
%! assert(kemrin([0 1; 1 0], 1, [5; 6]), [6; 5]);
%! assert(kemrin([1 2; 2 4], 1, [5; 6]), [5; 6]);
%! assert(kemrin([0 0; 0 0], 1, [5; 6]), [5; 6]);
%! A = [0 2 1; 0 1 3; 0 4 1];                       % zero first column
%! assert(kemrin(A, 1, [1; 2; 3]), [1; 2; 3]);
%! A = [1 2 3; 2 4 6; 1 0 1];                       % zero pivot at step 2
%! [~, U] = lu(A);
%! assert(any(diag(U) == 0));
%! assert(kemrin(A, 1, [1; 2; 3]), [1; 2; 3]);

%!test
%! % rx1 = 1: scalar equations, a zero denominator keeps rhs_j.
%! XAX1 = reshape([1 2 3], 1, 1, 3);
%! CXC2 = [1 1 0; 1 0 1; -1 1 0];                   % sums 0, 4, 2
%! [msg, Y, got] = call('kemrin', XAX1, CXC2, [4 6 8]);
%! assert(msg, '');
%! assert(Y, [4; 1.5; 4]);

%!test
%! % A nearly singular block is solved like any other, without a warning.
%! A = [1 1; 1 1 + 2^-40];
%! [msg, Y] = call('kemrin', A, 1, [1; 2]);
%! assert(msg, '');
%! assert(close_to(Y, ref_kemrin(A, 1, [1; 2]), 1e-3));

%!test
%! % Random shapes with well-conditioned blocks, some made exactly singular
%! % (a zero column of CXC2, and a zero weight with rc1 = 1).
%! shapes = [3 2 4 5; 1 3 5 2; 4 2 3 3; 6 1 1 1; 2 5 2 4; 5 3 1 6; 1 1 1 1];
%! rand('state', 5);
%! for k = 1:rows(shapes)
%!   e = num2cell(shapes(k, :));
%!   [rx1, rc1, q1, q2] = e{:};
%!   XAX1 = rand(rx1, rx1, rc1) + repmat((rx1 + 1) * eye(rx1), [1 1 rc1]);
%!   CXC2 = rand(rc1, q1, q2) + 0.5;
%!   CXC2(:, 1 + floor(q1 * q2 * rand())) = 0;
%!   rhs = rand(rx1, q1, q2) - 0.5;
%!   [msg, Y, got] = call('kemrin', XAX1, CXC2, rhs);
%!   assert(msg, '');
%!   assert(got);
%!   assert(close_to(Y, ref_kemrin(XAX1, CXC2, rhs)), 'shape %s', mat2str(shapes(k, :)));
%! end

%!test
%! % Shapes drawn at random, extents 1 to 5, random (not dominant) blocks.
%! randn('state', 6);
%! rand('state', 6);
%! for k = 1:20
%!   e = num2cell(1 + floor(5 * rand(1, 4)));
%!   [rx1, rc1, q1, q2] = e{:};
%!   XAX1 = randn(rx1, rx1, rc1);
%!   CXC2 = randn(rc1, q1, q2);
%!   rhs = randn(rx1 * q1 * q2, 1);
%!   R = ref_kemrin(XAX1, CXC2, rhs);
%!   assert(close_to(kemrin(XAX1, CXC2, rhs), R, 1e-8), 'extents %s', mat2str([e{:}]));
%! end

%!test
%! % Block sizes and counts across the ways the fallback solves: 1 x 1 and
%! % 2 x 2 blocks, a few or many small blocks, large blocks; in each call
%! % some blocks exactly singular (zero columns of CXC2) and some with a
%! % zero leading entry (the interchange decides).
%! shapes = [1 2 6 6; 2 2 1 1; 2 3 9 9; 3 2 2 2; 3 2 8 8; 8 2 3 3; 8 2 7 7
%!           9 2 2 2; 20 3 3 4; 40 1 2 1];
%! randn('state', 22);
%! for k = 1:rows(shapes)
%!   e = num2cell(shapes(k, :));
%!   [rx1, rc1, q1, q2] = e{:};
%!   XAX1 = randn(rx1, rx1, rc1);
%!   XAX1(1, 1, :) = 0;
%!   CXC2 = randn(rc1, q1, q2);
%!   CXC2(:, [1 end]) = 0;
%!   rhs = randn(rx1, q1, q2);
%!   [msg, Y, got] = call('kemrin', XAX1, CXC2, rhs);
%!   assert(isempty(msg) && got);
%!   assert(close_to(Y, ref_kemrin(XAX1, CXC2, rhs), 1e-8), 'shape %s', mat2str(shapes(k, :)));
%! end

%!test
%! % rhs in several shapes with rx1*q1*q2 elements, taken in storage order;
%! % the result is always (rx1*q1) x q2.
%! rand('state', 7);
%! XAX1 = rand(4, 4, 2) + repmat(5 * eye(4), [1 1 2]);
%! CXC2 = rand(2, 3, 2);
%! rhs = rand(4, 3, 2);
%! R = ref_kemrin(XAX1, CXC2, rhs);
%! assert(size(R), [12 2]);
%! for s = {[4 3 2], [24 1], [1 24], [12 2], [2 3 4], [6 4], [3 8]}
%!   Y = kemrin(XAX1, CXC2, reshape(rhs, s{1}));
%!   assert(close_to(Y, R), mat2str(s{1}));
%! end

%!test
%! % Two-dimensional operands: XAX1 rx1 x rx1 has rc1 = 1, so CXC2 is a
%! % 1 x q1 row or a 1 x q1 x q2 array; diagonal matrices count as double.
%! rand('state', 8);
%! XAX1 = rand(3, 3) + 4 * eye(3);
%! CXC2 = rand(1, 4) + 0.5;
%! rhs = rand(12, 1);
%! assert(close_to(kemrin(XAX1, CXC2, rhs), ref_kemrin(XAX1, CXC2, rhs)));
%! CXC2 = rand(1, 2, 2) + 0.5;
%! assert(close_to(kemrin(XAX1, CXC2, rhs), ref_kemrin(XAX1, CXC2, rhs)));
%! assert(close_to(kemrin(2 * eye(3), 1, [2; 4; 6]), [1; 2; 3]));

%!test
%! % Inputs after the third are ignored; no output asked for still gives ans.
%! [msg, Y, got] = call('kemrin', [2 0; 0 1], [0 1], [5; 6; 7; 8], {}, struct());
%! assert(msg, '');
%! assert(Y, [5; 6; 3.5; 8]);
%! s = evalc('kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]);');
%! assert(s, '');
%! assert(ans, [5; 6; 3.5; 8]);

%!test
%! % Zero extents.
%! r = @(varargin) rand(varargin{:});
%! dom = r(2, 2, 2) + repmat(3 * eye(2), [1 1 2]);
%! z = {'q1=0', dom, r(2, 0, 3), zeros(0, 1), zeros(0, 3)
%!      'q2=0', dom, r(2, 3, 0), zeros(0, 0), zeros(6, 0)
%!      'rx1=0', r(0, 0, 2), r(2, 2, 2), zeros(0, 1), zeros(0, 2)
%!      'rx1=0 q1=0', zeros(0, 0, 3), zeros(3, 0, 4), [], zeros(0, 4)
%!      'all empty', zeros(0, 0, 0), zeros(0, 0, 0), [], zeros(0, 0)};
%! for k = 1:rows(z)
%!   [msg, Y, got] = call('kemrin', z{k, 2:4});
%!   assert(isempty(msg), z{k, 1});
%!   assert(got, z{k, 1});
%!   assert(isequal(size(Y), size(z{k, 5})), z{k, 1});
%!   assert(isequal(size(ref_kemrin(z{k, 2:4})), size(z{k, 5})), z{k, 1});
%! end
%! % rc1 = 0: every block is the zero matrix and keeps its rhs.
%! rhs = rand(2, 2, 2);
%! Y = kemrin(rand(2, 2, 0), rand(0, 2, 2), rhs);
%! assert(Y, reshape(rhs, 4, 2));
%! assert(ref_kemrin(rand(2, 2, 0), rand(0, 2, 2), rhs), reshape(rhs, 4, 2));

%!test
%! % Every message, in the order of the checks: only the first failing
%! % check prints, and no output comes back.
%! r = @(varargin) rand(varargin{:});
%! m = {{}, 'Specify at least XAX1,CXC2, rhs'
%!      {r(2, 2)}, 'Specify at least XAX1,CXC2, rhs'
%!      {r(2, 2), r(1, 2)}, 'Specify at least XAX1,CXC2, rhs'
%!      {r(2, 3), r(2, 2), r(1, 1)}, 'XAX1 is not square!'
%!      {r(2, 3), {}, int8(1)}, 'XAX1 is not square!'
%!      {r(2, 2, 2), r(1, 4), r(8, 1)}, 'rc1 in XAX1 and C are not consistent!'
%!      {r(2, 2, 2), r(4, 2), r(8, 1)}, 'rc1 in XAX1 and C are not consistent!'
%!      {r(2, 2, 2), r(1, 4), 'abc'}, 'rc1 in XAX1 and C are not consistent!'
%!      {r(2, 2), r(1, 2, 3), r(11, 1)}, 'RHS size is not consistent!'
%!      {r(2, 2), r(1, 2, 3), r(13, 1)}, 'RHS size is not consistent!'
%!      {r(2, 2), r(1, 2, 3), r(2, 2, 2)}, 'RHS size is not consistent!'
%!      {r(2, 2), r(1, 0), r(1, 1)}, 'RHS size is not consistent!'
%!      {zeros(2^31, 2^31, 0), zeros(0, 2^31, 1), []}, 'RHS size is not consistent!'
%!      {zeros(2^31, 2^31, 0), zeros(0, 0, 1), []}, 'XAX1, CXC2 and rhs are too large!'
%!      {zeros(2^31, 2^31, 0), zeros(0, 0, 2^31), []}, 'XAX1, CXC2 and rhs are too large!'};
%! for k = 1:rows(m)
%!   [msg, Y, got] = call('kemrin', m{k, 1}{:});
%!   assert(strcmp(msg, [m{k, 2} "\n"]), 'printed "%s" for "%s"', msg, m{k, 2});
%!   assert(~got, m{k, 2});
%! end

%!test
%! % The help text: call form, shapes and every message.
%! h = get_help_text('kemrin');
%! for s = {'Y = kemrin(XAX1, CXC2, rhs)', 'rx1 x rx1 x rc1', 'rc1 x q1 x q2', ...
%!          'rx1*q1*q2', '(rx1*q1) x q2', 'singular', 'Example', ...
%!          'Specify at least XAX1,CXC2, rhs', 'XAX1 is not square!', ...
%!          'rc1 in XAX1 and C are not consistent!', ...
%!          'RHS size is not consistent!', ...
%!          'XAX1 is not a real full double array!', ...
%!          'CXC2 is not a real full double array!', ...
%!          'rhs is not a real full double array!', ...
%!          'XAX1 has more than three dimensions!', ...
%!          'CXC2 has more than three dimensions!', ...
%!          'rhs has more than three dimensions!', ...
%!          'XAX1, CXC2 and rhs are too large!', 'Out of memory in kemrin!'}
%!   assert(~isempty(strfind(h, s{1})), s{1});
%! end

%!test
%! % Unloading and calling again.
%! clear kemrin
%! assert(kemrin([2 0; 0 1], [0 1], [5; 6; 7; 8]), [5; 6; 3.5; 8]);
