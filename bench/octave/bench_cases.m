% c = bench_cases (datadir): the cases written by "bench_native data", as a
% struct array with fields fn ("tarvel" or "kemrin"), idx (the native case
% index), e (its five extents as the list gives them: tarvel rx1 rc1 n rc2
% rx2, kemrin rx1 rc1 q1 q2 0), dims (the extents of the three operands),
% flops (of one call, the closed form's count) and file (their values).
function c = bench_cases (datadir)
  lines = strsplit (strtrim (fileread (fullfile (datadir, "cases.txt"))), "\n");
  c = struct ("fn", {}, "idx", {}, "e", {}, "dims", {}, "flops", {}, "file", {});
  for l = 1:numel (lines)
    w = strsplit (strtrim (lines{l}));
    e = cellfun (@str2double, w(3:7));
    if (strcmp (w{1}, "tarvel"))
      % e = rx1 rc1 n rc2 rx2
      d = {[e(1) e(1) e(2)], [e(2) e(3) e(4)], [e(1) e(3) e(5)]};
    else
      % e = rx1 rc1 q1 q2
      d = {[e(1) e(1) e(2)], [e(2) e(3) e(4)], [e(1) e(3) e(4)]};
    endif
    idx = str2double (w{2});
    file = fullfile (datadir, sprintf ("%s_%d.bin", w{1}, idx));
    c(end+1) = struct ("fn", w{1}, "idx", idx, "e", e, "dims", {d},
                       "flops", str2double (w{8}), "file", file);
  endfor
endfunction
