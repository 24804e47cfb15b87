%!assert (twice (eye (3)), 2 * eye (3))
%!test
%! x = rand (5, 4);
%! assert (twice (x), x + x);
