% Every kind of operand that is not a real full double array of at most
% three dimensions is refused, in each argument position of both functions,
% with the operand's own line, before any later operand is looked at and
% before the shape checks on that operand; no output comes back.

%!test
%! % fn, operand names, valid operands (2-D ones, so that each kind can
%! % take the same shape).
%! rand('state', 9);
%! t = {'tarvel', {'XAX1', 'C', 'x'}, {rand(2, 2), rand(1, 3), rand(2, 3)}
%!      'kemrin', {'XAX1', 'CXC2', 'rhs'}, {rand(2, 2) + 3 * eye(2), rand(1, 3), rand(2, 3)}};
%! for f = 1:rows(t)
%!   [fn, names, ok] = t{f, :};
%!   [msg, ~, got] = call(fn, ok{:});
%!   assert(msg, '');
%!   assert(got);
%!   for pos = 1:3
%!     k = kinds(ok{pos});
%!     for j = 1:rows(k)
%!       args = ok;
%!       args{pos} = k{j, 2};
%!       % The operands after a refused one are never looked at.
%!       args(pos + 1:3) = {{}};
%!       [msg, Y, got] = call(fn, args{:});
%!       want = sprintf('%s %s\n', names{pos}, k{j, 3});
%!       assert(strcmp(msg, want), '%s: %s as %s printed "%s"', fn, k{j, 1}, names{pos}, msg);
%!       assert(~got, '%s: %s as %s gave an output', fn, k{j, 1}, names{pos});
%!     end
%!   end
%! end

%!test
%! % The kind is checked before the shape: a non-square single XAX1.
%! for fn = {'tarvel', 'kemrin'}
%!   [msg, ~, got] = call(fn{1}, single(rand(3, 4)), 1, 1);
%!   assert(msg, "XAX1 is not a real full double array!\n");
%!   assert(~got);
%! end

%!test
%! % Extents of 1 past the third are no fourth dimension: Octave drops them,
%! % and a 1 x 1 x 1 x 1 array is a plain scalar.
%! assert(tarvel(ones(1, 1, 1, 1), 2, ones(1, 1, 1, 1)), 2);
%! assert(kemrin(ones(1, 1, 1, 1), 2, ones(1, 1, 1, 1)), 0.5);
