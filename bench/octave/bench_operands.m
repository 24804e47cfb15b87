% v = bench_operands (c): the three operands of case c (see bench_cases),
% as a cell array.
function v = bench_operands (c)
  fid = fopen (c.file, "r");
  raw = fread (fid, Inf, "double");
  fclose (fid);
  v = cell (1, 3);
  at = 0;
  for k = 1:3
    m = prod (c.dims{k});
    v{k} = reshape (raw(at+1:at+m), c.dims{k});
    at += m;
  endfor
endfunction
