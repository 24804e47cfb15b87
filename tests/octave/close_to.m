function ok = close_to(Y, R, tol)
% Same size, and Y within tol (relative to the size of R) of R.
if nargin < 3
    tol = 1e-12;
end
ok = isequal(size(Y), size(R)) && isa(Y, 'double') && isreal(Y) && ...
     ~issparse(Y) && norm(Y(:) - R(:), Inf) <= tol * max(1, norm(R(:), Inf));
end
