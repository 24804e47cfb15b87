function Y = twice(X)
%TWICE  Twice a matrix.
%   Y = twice(X) is 2*X for a real full double matrix X.
if nargin ~= 1 || ~isa(X, 'double') || ~isreal(X) || issparse(X) || ndims(X) ~= 2
    fprintf('X is not a real full double matrix!\n');
    return
end
Y = 2 * X;
end

%!assert (twice ([1 -2; 3.5 0]), [2 -4; 7 0])
%!assert (size (twice (zeros (0, 3))), [0 3])
