% y = nth_output (k, f, args...): the k-th output of f (args{:}).
function y = nth_output (k, f, varargin)
  out = cell (1, k);
  [out{:}] = f (varargin{:});
  y = out{k};
endfunction
