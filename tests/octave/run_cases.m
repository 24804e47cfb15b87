function run_cases(mode, dist, root, dump)
% Runs the case table that casetab wrote (casetab DIST mexa64 --dump FILE:
% every case's inputs, message and output, run through the Linux plug-ins
% in the stand-in host) through tarvel and kemrin in Octave: the plug-ins
% in dist (mode 'mex') or the .m code alone (mode 'm'). Each case must
% print the same message, return an output exactly when the dump has one,
% of the same size, with values equal within rounding (the two BLAS builds
% round differently). Prints "N passed, N failed"; exits 1 on a failure.
tmp = use_host(mode, dist, root);
tally('reset');
cases = read_dump(dump);
tally('check', numel(cases) > 0, ['no cases in ' dump]);
for k = 1:numel(cases)
    t = cases{k};
    name = sprintf('%d %s [%s]', t.id, t.fn, t.label);
    [msg, Y, got] = call(t.fn, t.args{:});
    msg = strrep(msg, "\n", '\n');
    tally('check', strcmp(msg, t.msg) || (isempty(msg) && isempty(t.msg)), ...
          sprintf('%s: printed "%s", the stand-in host "%s"', name, msg, t.msg));
    tally('check', got == t.got, sprintf('%s: output %d, the stand-in host %d', ...
                                         name, got, t.got));
    if got && t.got
        tally('check', isequal(size(Y), size(t.out)), ...
              sprintf('%s: size %s, the stand-in host %s', name, ...
                      mat2str(size(Y)), mat2str(size(t.out))));
        if isequal(size(Y), size(t.out))
            scale = max([1; abs(t.out(:))]);
            tally('check', isequal(isnan(Y), isnan(t.out)) && ...
                  all(abs(Y(:) - t.out(:)) <= 1e-10 * scale | isnan(Y(:))), ...
                  sprintf('%s: values differ by %g', name, max(abs(Y(:) - t.out(:)))));
        end
    end
end
if ~isempty(tmp)
    confirm_recursive_rmdir(false, 'local');
    rmdir(tmp, 's');
end
printf('%d cases from %s against %s\n', numel(cases), dump, which('tarvel'));
tally('report');
exit(tally('failed') > 0);
end

function cases = read_dump(file)
% Parses the dump: per case a "case ID FN NARGS LABEL" line; per input an
% "in CLASS COMPLEX SPARSE ND D1 .. DND" line and a line of values (IEEE
% bit patterns in hex, only for real full doubles); "msg TEXT" with the
% newlines written as \n; "out none" or "out ROWS COLS" and a line of values.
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
    o = strsplit(lines{at + 1});
    t.got = ~strcmp(o{2}, 'none');
    t.out = [];
    at = at + 2;
    if t.got
        t.out = reshape(values(lines{at}), str2double(o{2}), str2double(o{3}));
        at = at + 1;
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
