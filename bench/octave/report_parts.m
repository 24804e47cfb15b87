% The functions of the benchmark's report: reading the records of a run,
% the fastest figure of a case, the rows and their columns, the tables,
% the ranges and the counting of a target. A script of functions, which
% the report sources before it runs.
1;

% The records of a file: rec.t maps function,index,code to [us maxrel];
% rec.codes maps function,index to the codes it has; rec.keys holds the
% key lines in order, as {key, value} rows.
function rec = records (file)
  rec = struct ("have", false, "t", containers.Map (),
                "codes", containers.Map (), "keys", {cell(0, 2)});
  [fid, msg] = fopen (file, "r");
  if (fid < 0)
    return;
  endif
  rec.have = true;
  while (ischar (line = fgetl (fid)))
    if (strncmp (line, "# ", 2))
      [k, v] = strtok (line(3:end));
      rec.keys(end+1, :) = {k, strtrim(v)};
      continue;
    endif
    f = strsplit (line, ",");
    if (numel (f) != 5 || strcmp (f{1}, "function")
        || isnan (us = str2double (f(4:5)))(1))
      continue;
    endif
    us(isnan (us)) = 0;
    key = strjoin (f(1:3), ",");
    if (isKey (rec.t, key))
      was = rec.t(key);
      us = [min(us(1), was(1)), max(us(2), was(2))];
    else
      id = strjoin (f(1:2), ",");
      have = {};
      if (isKey (rec.codes, id))
        have = rec.codes(id);
      endif
      rec.codes(id) = [have, f(3)];
    endif
    rec.t(key) = us;
  endwhile
  fclose (fid);
endfunction

% The values of a key line, every one or the first ("" when none).
function v = key_all (rec, key)
  v = rec.keys(strcmp (rec.keys(:, 1), key), 2)';
endfunction
function v = key_of (rec, key)
  v = [key_all(rec, key), {""}]{1};
endfunction

% [us maxrel] of a record, NaN NaN when there is none.
function f = at (rec, fn, idx, code)
  key = sprintf ("%s,%d,%s", fn, idx, code);
  f = [NaN NaN];
  if (isKey (rec.t, key))
    f = rec.t(key);
  endif
endfunction

% v in fmt, or none where v is NaN: a dash in the tables, an empty cell in
% a CSV file, NaN for gnuplot.
function s = show (v, fmt = "%.3g", none = "-")
  s = none;
  if (! isnan (v))
    s = sprintf (fmt, v);
  endif
endfunction
function s = timed (us, skip)
  s = show (us, "%.4g");
  if (isnan (us) && ! isnan (skip))
    s = "skip";
  endif
endfunction

% A file's key lines, but those that only the tables read, on one line.
function s = about_of (rec)
  k = ! ismember (rec.keys(:, 1), {"probe", "steps", "places", "focus"});
  s = strjoin (strcat (rec.keys(k, 1), {" "}, rec.keys(k, 2))', "; ");
endfunction

% The fastest peer of a case over the codes of rec: its time and code, and
% the largest maxrel of them all.
function [us, code, err] = fastest (rec, fn, idx)
  us = err = NaN;
  code = "-";
  id = sprintf ("%s,%d", fn, idx);
  if (! isKey (rec.codes, id))
    return;
  endif
  for c = rec.codes(id)
    f = at (rec, fn, idx, c{1});
    err = max (err, f(2));
    if (! (f(1) >= us))
      us = f(1);
      code = c{1};
    endif
  endfor
endfunction

% The speed-up over the fastest peer that the plug-ins must reach: tarvel
% 10x at rx = 4 and 4x at rx = 16, kemrin 10x at rx1 <= 8 and 1.5x at
% rx1 >= 32, never slower anywhere.
function g = peer_goal (r)
  g = 1;
  rx1 = r.e(1);
  if (strcmp (r.fn, "tarvel") && rx1 == r.e(5) && any (rx1 == [4 16]))
    g = 10 - 6 * (rx1 == 16);
  elseif (strcmp (r.fn, "kemrin") && (rx1 <= 8 || rx1 >= 32))
    g = 10 - 8.5 * (rx1 >= 32);
  endif
endfunction

% One row per case: every figure of it, NaN where not measured.
function r = make_row (c, in)
  r.fn = c.fn;
  r.idx = c.idx;
  e = [c.dims{1}([1 3]), c.dims{2}(2:3), c.dims{3}(3)];   % rx1 rc1 n rc2 rx2
  r.e = e;
  r.flops = c.flops;
  if (strcmp (c.fn, "tarvel"))
    r.name = sprintf ("rx1=%d rc1=%d n=%d rc2=%d rx2=%d", e);
    r.label = sprintf ("rx %d/%d, rc %d/%d, n %d", e([1 5 2 4 3]));
    if (e(1) == e(5) && e(2) == e(4))
      r.label = sprintf ("rx %d, rc %d, n %d", e(1:3));
    endif
    r.rx = e(1) * (e(1) == e(5) && e(2) == 8 && e(4) == 8 && e(3) == 4);
  else
    r.name = sprintf ("rx1=%d rc1=%d q1=%d q2=%d", e(1:4));
    r.label = sprintf ("rx1 %d, rc1 %d, %d×%d", e(1:4));
    r.rx = 0;
  endif
  one = @(rec, code) at (rec, c.fn, c.idx, code)(1);
  err = @(rec, code) at (rec, c.fn, c.idx, code)(2);
  r.floor = one (in.native, "floor");
  r.call = one (in.native, "call");
  r.host = one (in.native, "calldry") - one (in.native, "floordry");
  r.floor_mt = one (in.native_mt, "floor");
  [r.peer, r.peer_code, e1] = fastest (in.peers, c.fn, c.idx);
  [r.peer_default, ~, e2] = fastest (in.peers_default, c.fn, c.idx);
  r.peer_err = max (e1, e2);
  r.oct_one = one (in.octave_one, "call");
  r.oct_default = one (in.octave_default, "call");
  r.oct_err = max (err (in.octave_one, "call"), err (in.octave_default, "call"));
  r.mcode = one (in.mcode, "call");
  r.mcode_err = err (in.mcode, "call");
  for env = {"one", "default"}
    rec = in.(["octave_" env{1}]);
    r.(["now_" env{1}]) = one (rec, "new");
    r.(["old_" env{1}]) = one (rec, "old");
    r.(["old_err_" env{1}]) = err (rec, "old");
    r.(["cpu_" env{1}]) = one (rec, "new_cpu");
    r.(["old_cpu_" env{1}]) = one (rec, "old_cpu");
    r.(["chain_" env{1}]) = one (rec, "chain");
    r.(["skip_" env{1}]) = one (rec, "skipped");
  endfor
  r.chain_err = max (err (in.octave_one, "chain"), err (in.octave_default, "chain"));
  r.skip_mcode = one (in.mcode, "skipped");
  r.thr_x = r.floor / r.floor_mt;
  r.oct_x = r.oct_one / r.oct_default;
endfunction

% kemrin's goal against the release before, default environment (rc1 = 8
% where a goal is above 0.95).
function g = kemrin_goal (r)
  g = 0.95 - 0.05 * (r.e(1) == 2);
  if (r.e(2) == 8)
    blocks = r.e(3) * r.e(4);
    g = max (g, 5 * (r.e(1) == 128 && blocks == 256) + 2 * (r.e(1) == 128 && blocks == 16)
                + 3 * (r.e(1) == 64 && blocks == 256) + 1.8 * (r.e(1) == 32 && any (blocks == [256 4096])));
  endif
endfunction

% The rows of fn and a field of them as a column.
function v = col (R, field, fn = "")
  if (! isempty (fn))
    R = R(strcmp ({R.fn}, fn));
  endif
  v = [R.(field)]';
endfunction

% Fields of R (names, or handles of a row) as table columns, "-" for NaN.
function table (R, heads, widths, fmts, cols)
  fmt = [strjoin(arrayfun (@(w) sprintf ("%%%ds", w), widths, "uniformoutput", false), " "), "\n"];
  fprintf (fmt, heads{:});
  for r = R'
    cells = cell (size (cols));
    for k = 1:numel (cols)
      v = cols{k};
      if (ischar (v))
        v = r.(v);
      else
        v = v (r);
      endif
      if (ischar (v))
        cells{k} = v;
      else
        cells{k} = show (v, fmts{k});
      endif
    endfor
    fprintf (fmt, cells{:});
  endfor
endfunction

% The range of a ratio over fn's cases, and how many it covers.
function s = range_of (v, fn)
  v = v(! isnan (v));
  if (isempty (v))
    s = sprintf (" %s not measured", fn);
  elseif (numel (v) == 1)
    s = sprintf (" %s %s (1 case)", fn, show (v));
  else
    s = sprintf (" %s %s to %s (%d cases)", fn, show (min (v)), show (max (v)),
                 numel (v));
  endif
endfunction

% The targets, all counted alike: each applies to the rows where on is
% true, with one value per environment (envs), met when cmp (value, goal);
% a missing value is not measured.
function [lines, summary] = count (T, R)
  lines = summary = {};
  for t = T'
    n = [0 0 0];   % met, missed, not measured
    first = numel (lines) + 1;
    for r = R'
      if (! t.on (r))
        continue;
      endif
      v = t.val (r);
      g = t.goal (r);
      for k = 1:numel (v)
        if (isnan (v(k)))
          n(3) += 1;
        elseif (t.cmp (v(k), g))
          n(1) += 1;
        else
          n(2) += 1;
          lines{end+1} = sprintf ("  missed: %s %s%s: %s %.3g, goal %.3g",
                                  r.fn, r.name, t.envs{k}, t.what, v(k), g);
        endif
      endfor
    endfor
    s = sprintf ("%s: %d of %d met", t.title, n(1), n(1) + n(2));
    if (n(3))
      s = sprintf ("%s, %d not measured (a dash or skip in the table)", s, n(3));
    endif
    lines = [lines(1:first-1), {s}, lines(first:end)];
    summary{end+1} = s;
  endfor
endfunction
