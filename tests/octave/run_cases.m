function run_cases(mode, dist, root, dump)
% Runs the case table that casetab wrote (casetab DIST mexa64 --dump FILE:
% every case's inputs, message and outputs, run through the Linux plug-ins
% in the stand-in host) through tarvel and kemrin in Octave: the plug-ins
% in dist (mode 'mex') or the .m code alone (mode 'm'). Each case is called
% with as many outputs as the dump holds and must print the same message,
% return each output exactly when the dump has it, of the same size; the
% first output's values equal within rounding (the two BLAS builds round
% differently), kemrin's second (each block's outcome) exactly. An
% implementation that declares fewer outputs is called with those it has,
% and the cases where that leaves one uncompared are counted and named.
% Prints "N passed, N failed"; exits 1 on a failure.
tmp = use_host(mode, dist, root);
tally('reset');
cases = read_dump(dump);
tally('check', numel(cases) > 0, ['no cases in ' dump]);
short = 0;
for k = 1:numel(cases)
    t = cases{k};
    name = sprintf('%d %s [%s]', t.id, t.fn, t.label);
    nout = min(numel(t.got), declared(t.fn));
    short = short + (nout < numel(t.got));
    [msg, out, got] = call_with(t.fn, nout, t.args);
    msg = strrep(msg, "\n", '\n');
    tally('check', strcmp(msg, t.msg) || (isempty(msg) && isempty(t.msg)), ...
          sprintf('%s: printed "%s", the stand-in host "%s"', name, msg, t.msg));
    for o = 1:nout
        Y = out{o};
        want = t.out{o};
        tally('check', got(o) == t.got(o), sprintf('%s: output %d %d, the stand-in host %d', ...
                                                   name, o, got(o), t.got(o)));
        if ~(got(o) && t.got(o))
            continue
        end
        tally('check', isequal(size(Y), size(want)), ...
              sprintf('%s: output %d size %s, the stand-in host %s', name, o, ...
                      mat2str(size(Y)), mat2str(size(want))));
        if ~isequal(size(Y), size(want))
            continue
        end
        if o == 1
            scale = max([1; abs(want(:))]);
            tally('check', isequal(isnan(Y), isnan(want)) && ...
                  all(abs(Y(:) - want(:)) <= 1e-10 * scale | isnan(Y(:))), ...
                  sprintf('%s: values differ by %g', name, max(abs(Y(:) - want(:)))));
        else
            tally('check', isequal(Y, want), ...
                  sprintf('%s: output %d is %s, the stand-in host %s', name, o, ...
                          mat2str(Y), mat2str(want)));
        end
    end
end
if ~isempty(tmp)
    confirm_recursive_rmdir(false, 'local');
    rmdir(tmp, 's');
end
printf('%d cases from %s against %s\n', numel(cases), dump, which('tarvel'));
if short > 0
    printf('NOTE: in %d cases an output the dump holds was not compared: %s declares fewer outputs\n', ...
           short, which('kemrin'));
end
tally('report');
exit(tally('failed') > 0);
end

function n = declared(fn)
% The number of outputs fn declares; Inf for a plug-in, which takes any.
try
    n = nargout(fn);
catch
    n = -1;
end
if n < 0
    n = Inf;
end
end

function [msg, out, got] = call_with(fn, nout, args)
% Calls fn with nout outputs and captures what it prints; got(o) tells
% whether output o came back.
if nout == 1
    msg = evalc('try, Y1 = feval(fn, args{:}); catch, end');
else
    msg = evalc('try, [Y1, Y2] = feval(fn, args{:}); catch, end');
end
out = cell(1, nout);
got = false(1, nout);
for o = 1:nout
    v = sprintf('Y%d', o);
    got(o) = exist(v, 'var') == 1;
    if got(o)
        out{o} = eval(v);
    end
end
end

function cases = read_dump(file)
% Parses the dump: per case a "case ID FN NARGS LABEL" line; per input an
% "in CLASS COMPLEX SPARSE ND D1 .. DND" line and a line of values (IEEE
% bit patterns in hex, only for real full doubles); "msg TEXT" with the
% newlines written as \n; then per output slot asked for "out none" or
% "out ROWS COLS" and a line of values.
lines = regexp(fileread(file), '\n', 'split');
cases = {};
at = 1;
while at <= numel(lines)
    h = regexp(lines{at}, '^case (\d+) (\w+) (\d+) (.*)$', 'tokens', 'once');
    at = at + 1;
    if isempty(h)
        continue
    end
    t.id = str2double(h{1});
    t.fn = h{2};
    t.label = h{4};
    t.args = cell(1, str2double(h{3}));
    for k = 1:numel(t.args)
        f = strsplit(lines{at});
        t.args{k} = operand(f{2}, f{3}, f{4}, str2double(f(6:end)), values(lines{at + 1}));
        at = at + 2;
    end
    t.msg = lines{at}(5:end);
    at = at + 1;
    t.got = [];
    t.out = {};
    while at <= numel(lines) && strncmp(lines{at}, 'out ', 4)
        o = strsplit(lines{at});
        t.got(end + 1) = ~strcmp(o{2}, 'none');
        t.out{end + 1} = [];
        at = at + 1;
        if t.got(end)
            t.out{end} = reshape(values(lines{at}), str2double(o{2}), str2double(o{3}));
            at = at + 1;
        end
    end
    cases{end + 1} = t;
end
end

function v = values(line)
h = strsplit(strtrim(line));
h = h(~cellfun(@isempty, h));
v = hex2num(h(:));
end

function a = operand(cls, cplx, sp, d, v)
% The input as Octave holds it: real full doubles with the dump's values,
% other kinds zero-filled as casetab made them.
d = [d ones(1, 2 - numel(d))];
switch cls
    case 'double'
        if strcmp(sp, '1')
            a = sparse(d(1), prod(d(2:end)));
            if strcmp(cplx, '1')
                a = a + 1i * sparse(1, 1, 1, d(1), prod(d(2:end)));
            end
        elseif strcmp(cplx, '1')
            a = complex(zeros(d), zeros(d));
        else
            a = reshape(v, d);
        end
    case {'single', 'int32', 'uint8'}
        a = zeros(d, cls);
    case 'logical'
        a = false(d);
    case 'char'
        a = char(zeros(d));
    case 'cell'
        a = cell(d);
    case 'struct'
        a = repmat(struct(), d);
    otherwise
        error('run_cases: unknown class %s', cls);
end
end
