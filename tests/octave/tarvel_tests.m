% Tests of tarvel in the host: results against ref_tarvel (Octave's own
% arithmetic), shapes, zero extents and messages. Run by run_tests.m
% against whichever tarvel is first on the path.

%!test
%! % Orientation: x_1' * XAX1 * x_1 with rows 1, 3 and 4, 10; the result
%! % with its first two indices swapped would be 1, 3, 4, 10.
%! XAX1 = [1 2; 3 4];
%! x = reshape([1 0 1 1], 2, 1, 2);
%! [msg, Y, got] = call('tarvel', XAX1, 1, x);
%! assert(msg, '');
%! assert(got);
%! assert(Y, [1; 4; 3; 10]);
%! assert(ref_tarvel(XAX1, 1, x), [1; 4; 3; 10]);

%!test
%! % Random shapes: every ordering of rx1 against rx2 and rc1 against rc2,
%! % rx2 = 1 and a single slice (first two rows); then shapes across the
%! % ways the fallback forms the sums: tiny bases, small slices, wide and
%! % narrow projections, large operands (the plug-ins take one way for all
%! % of them).
%! shapes = [3 2 4 2 5; 5 3 2 4 2; 4 4 3 4 4; 6 2 3 1 1; 2 5 1 3 7
%!           1 1 1 1 1; 2 3 5 4 3; 4 1 2 3 6; 3 4 2 1 2
%!           4 32 4 32 4; 4 3 2 3 1; 16 2 4 2 16; 64 2 2 2 64; 20 5 3 4 20
%!           70 3 2 2 9; 9 30 2 3 40; 64 8 4 2 16; 130 2 2 3 129];
%! rand('state', 1);
%! for k = 1:rows(shapes)
%!   e = num2cell(shapes(k, :));
%!   [rx1, rc1, n, rc2, rx2] = e{:};
%!   XAX1 = rand(rx1, rx1, rc1) - 0.5;
%!   C = rand(rc1, n, rc2) - 0.5;
%!   x = rand(rx1, n, rx2) - 0.5;
%!   [msg, Y, got] = call('tarvel', XAX1, C, x);
%!   assert(msg, '');
%!   assert(got);
%!   assert(close_to(Y, ref_tarvel(XAX1, C, x)), 'shape %s', mat2str(shapes(k, :)));
%! end

%!test
%! % Shapes drawn at random, extents 1 to 6.
%! rand('state', 2);
%! for k = 1:20
%!   e = num2cell(1 + floor(6 * rand(1, 5)));
%!   [rx1, rc1, n, rc2, rx2] = e{:};
%!   XAX1 = randn(rx1, rx1, rc1);
%!   C = randn(rc1, n, rc2);
%!   x = randn(rx1, n, rx2);
%!   Y = tarvel(XAX1, C, x);
%!   assert(close_to(Y, ref_tarvel(XAX1, C, x)), 'extents %s', mat2str([e{:}]));
%! end

%!test
%! % Two-dimensional operands: rc1 = rc2 = rx2 = 1 gives a 1 x 1 result;
%! % Octave's special matrices (diagonal, range) are double arrays too.
%! rand('state', 3);
%! XAX1 = rand(3, 3);
%! C = rand(1, 4);
%! x = rand(3, 4);
%! Y = tarvel(XAX1, C, x);
%! assert(size(Y), [1 1]);
%! assert(close_to(Y, ref_tarvel(XAX1, C, x)));
%! Y = tarvel(eye(3), 1:4, x);
%! assert(close_to(Y, ref_tarvel(full(eye(3)), [1 2 3 4], x)));
%! % An rx1 x n x rx2 x with rc2 = 1 from a 1 x n C.
%! x = rand(3, 4, 2);
%! assert(close_to(tarvel(XAX1, C, x), ref_tarvel(XAX1, C, x)));

%!test
%! % Inputs after the third are ignored, whatever they are.
%! rand('state', 4);
%! XAX1 = rand(2, 2, 3); C = rand(3, 2, 2); x = rand(2, 2, 2);
%! [msg, Y, got] = call('tarvel', XAX1, C, x, {1}, 'abc', single(1));
%! assert(msg, '');
%! assert(got);
%! assert(close_to(Y, ref_tarvel(XAX1, C, x)));

%!test
%! % No output asked for: the result still comes back, as ans.
%! s = evalc('tarvel([1 2; 3 4], 1, reshape([1 0 1 1], 2, 1, 2));');
%! assert(s, '');
%! assert(ans, [1; 4; 3; 10]);

%!test
%! % Zero extents: n, rx1 or rc1 zero gives zeros, rx2 or rc2 zero an
%! % empty result of the right shape.
%! z = {'n=0', rand(2, 2, 2), rand(2, 0, 3), rand(2, 0, 2), zeros(4, 3)
%!      'rc2=0', rand(2, 2, 2), rand(2, 3, 0), rand(2, 3, 2), zeros(4, 0)
%!      'rx2=0', rand(2, 2, 2), rand(2, 3, 2), rand(2, 3, 0), zeros(0, 2)
%!      'rx1=0', rand(0, 0, 2), rand(2, 3, 2), rand(0, 3, 2), zeros(4, 2)
%!      'rc1=0', rand(2, 2, 0), rand(0, 3, 2), rand(2, 3, 2), zeros(4, 2)
%!      'n=0 rx2=0', rand(2, 2, 2), rand(2, 0, 3), rand(2, 0, 0), zeros(0, 3)
%!      'all empty', zeros(0, 0, 0), zeros(0, 0, 0), zeros(0, 0, 0), zeros(0, 0)};
%! for k = 1:rows(z)
%!   [msg, Y, got] = call('tarvel', z{k, 2:4});
%!   assert(isempty(msg), z{k, 1});
%!   assert(got, z{k, 1});
%!   assert(isequal(size(Y), size(z{k, 5})) && all(Y(:) == 0), z{k, 1});
%!   assert(isequal(size(ref_tarvel(z{k, 2:4})), size(z{k, 5})), z{k, 1});
%! end

%!test
%! % Every message, in the order of the checks: only the first failing
%! % check prints, and no output comes back.
%! r = @(varargin) rand(varargin{:});
%! m = {{}, 'Specify at least XAX1,C,x'
%!      {r(2, 2)}, 'Specify at least XAX1,C,x'
%!      {r(2, 2), r(1, 2)}, 'Specify at least XAX1,C,x'
%!      {r(3, 4, 2), r(5, 5), r(1, 1, 3)}, 'XAX1 is not square!'
%!      {r(3, 4, 2), {}, 'x'}, 'XAX1 is not square!'
%!      {r(2, 2, 3), r(2, 4), r(3, 3)}, 'rc1 in XAX1 and C are not consistent!'
%!      {r(2, 2, 3), r(2, 4), single(1)}, 'rc1 in XAX1 and C are not consistent!'
%!      {r(2, 2), r(1, 4), r(3, 3)}, 'rx1 in XAX1 and x are not consistent!'
%!      {r(2, 2), r(1, 4), r(2, 3)}, 'n in C and x are not consistent!'
%!      {r(2, 2, 2), r(2, 3, 2), r(2, 4, 5)}, 'n in C and x are not consistent!'
%!      {r(2, 2), r(1, 0), r(2, 1, 0)}, 'n in C and x are not consistent!'
%!      {1, zeros(1, 0, 1), zeros(1, 0, 2^31)}, 'XAX1, C and x are too large!'
%!      {1, zeros(1, 0, 0), zeros(1, 0, 2^31)}, 'XAX1, C and x are too large!'
%!      {1, zeros(1, 0, 2^20), zeros(1, 0, 2^30)}, 'XAX1, C and x are too large!'};
%! for k = 1:rows(m)
%!   [msg, Y, got] = call('tarvel', m{k, 1}{:});
%!   assert(strcmp(msg, [m{k, 2} "\n"]), 'printed "%s" for "%s"', msg, m{k, 2});
%!   assert(~got, m{k, 2});
%! end

%!test
%! % Huge extents are fine while every count fits: (2^30 - 1)^2 output
%! % rows with no columns, and nothing to compute.
%! [msg, Y, got] = call('tarvel', 1, zeros(1, 0, 0), zeros(1, 0, 2^30 - 1));
%! assert(msg, '');
%! assert(got);
%! assert(size(Y), [(2^30 - 1)^2 0]);

%!test
%! % The help text: call form, shapes and every message.
%! h = get_help_text('tarvel');
%! for s = {'Y = tarvel(XAX1, C, x)', 'rx1 x rx1 x rc1', 'rc1 x n x rc2', ...
%!          'rx1 x n x rx2', '(rx2*rx2) x rc2', 'Example', ...
%!          'Specify at least XAX1,C,x', 'XAX1 is not square!', ...
%!          'rc1 in XAX1 and C are not consistent!', ...
%!          'rx1 in XAX1 and x are not consistent!', ...
%!          'n in C and x are not consistent!', ...
%!          'XAX1 is not a real full double array!', ...
%!          'C is not a real full double array!', ...
%!          'x is not a real full double array!', ...
%!          'XAX1 has more than three dimensions!', ...
%!          'C has more than three dimensions!', ...
%!          'x has more than three dimensions!', ...
%!          'XAX1, C and x are too large!', 'Out of memory in tarvel!', ...
%!          'With rc2', 'rx2*max(rx1, rx2)*rc1 doubles', ...
%!          'tarvel(1, zeros(1, 1, 0), ones(1, 1, 2^20))'}
%!   assert(~isempty(strfind(h, s{1})), s{1});
%! end

%!test
%! % Unloading and calling again.
%! Y = tarvel([1 2; 3 4], 1, reshape([1 0 1 1], 2, 1, 2));
%! clear tarvel
%! assert(tarvel([1 2; 3 4], 1, reshape([1 0 1 1], 2, 1, 2)), Y);
