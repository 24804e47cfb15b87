% e = bench_maxrel (Y, R): the largest difference between Y and R, relative
% to the largest element of R; Inf when their sizes differ.
function e = bench_maxrel (Y, R)
  if (! isequal (size (Y), size (R)))
    e = Inf;
    return;
  endif
  e = max ([0; abs(Y(:) - R(:))]) / max (1e-300, max (abs (R(:))));
endfunction
