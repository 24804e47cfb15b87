function limit_test(dist)
% The size limits of the Octave plug-ins, on the width of Octave's Fortran
% integer (docs/messages.md, common/sizes.h, the kernels' *_fits).
%
% On every width a count must fit in 2^63 bytes of doubles (2^60 - 1
% doubles): with empty operands of huge extents, (2^30 - 1)^2 result rows
% are taken, 2^30 and 2^32 (whose square wraps 64 bits) refused with the
% size line, as are kemrin's blocks of 2^30 x 2^30; with rc2 = 0 tarvel's
% scratch count, rx2 * max(rx1, rx2) * rc1, is refused at 2^60 and at
% 2^60 - 2^40 passes the size checks and is out of memory (this machine's
% operands take 16 MB).
%
% Where the integer is 32 bits wide, also each count handed to the BLAS
% must be at most 2^31 - 1: tarvel(1, 1, ones(1, 1, 65536)), whose result
% would have 2^32 elements, and rx2 = 46341 (46341^2 = 2147488281) are
% refused with the size line, as is rx1 * rc2 = 2^32 with 48 MB of
% operands. With 64-bit integers those three pass the size checks and then
% need 16 to 32 GB: they run in a child Octave whose address space is
% capped at 4 GB, where the first two fail in Octave's own allocation of
% the result (nothing printed, as for rx2 = 40000 on both widths) and the
% third prints the plug-in's out-of-memory line. Every call is refused with
% no output. Exits non-zero on any failure.
tally('reset');
addpath(dist);
tally('check', strcmp(which('tarvel'), fullfile(dist, 'tarvel.mex')), ...
      ['tarvel is ' which('tarvel')]);
tally('check', strcmp(which('kemrin'), fullfile(dist, 'kemrin.mex')), ...
      ['kemrin is ' which('kemrin')]);
bits = 8 * f77_int_bytes();
tally('check', bits == 32 || bits == 64, ...
      sprintf('Octave''s Fortran integer has %d bits', bits));
printf('Octave''s Fortran integer has %d bits\n', bits);
big = 'XAX1, C and x are too large!';
bigk = 'XAX1, CXC2 and rhs are too large!';
oom = 'Out of memory in tarvel!';

% On every width: label, function, inputs, the line, the output's size
% ([] for no output).
m = 2^20;
every = {
    'no work, rx2 = 2^30 - 1', 'tarvel', {zeros(0, 0), zeros(1, 0, 0), zeros(0, 0, 2^30 - 1)}, ...
        '', [(2^30 - 1)^2 0]
    'no work, rx2 = 2^30', 'tarvel', {zeros(0, 0), zeros(1, 0, 0), zeros(0, 0, 2^30)}, big, []
    'no work, rx2 = 2^32', 'tarvel', {zeros(0, 0), zeros(1, 0, 0), zeros(0, 0, 2^32)}, big, []
    'rc2 = 0, scratch 2^60 - 2^40', 'tarvel', ...
        {zeros(1, 1, m - 1), zeros(m - 1, 1, 0), ones(1, 1, m)}, oom, []
    'rc2 = 0, scratch 2^60', 'tarvel', {zeros(1, 1, m), zeros(m, 1, 0), ones(1, 1, m)}, big, []
    'kemrin, rx1 = 2^30 - 1', 'kemrin', {zeros(2^30 - 1, 2^30 - 1, 0), zeros(0, 0, 0), []}, ...
        '', [0 0]
    'kemrin, rx1 = 2^30', 'kemrin', {zeros(2^30, 2^30, 0), zeros(0, 0, 0), []}, bigk, []
    };
for k = 1:rows(every)
    [label, fn, args, line, dims] = every{k, :};
    [msg, Y, got] = call(fn, args{:});
    check_call(label, msg, got, line, ~isempty(dims));
    if got && ~isempty(dims)
        tally('check', isequal(size(Y), dims), ...
              sprintf('%s: Y is %s, not %s', label, mat2str(size(Y)), mat2str(dims)));
    end
end

% Where the widths differ, in a child Octave capped at 4 GB of address
% space: label, tarvel's inputs, the line with 32-bit and with 64-bit
% integers.
wide = {
    'rx2 = 40000, 1.6e9 result elements', '1, 1, ones(1, 1, 40000)', '', ''
    'rx2 = 65536, 2^32 result elements', '1, 1, ones(1, 1, 65536)', big, ''
    'rx2 = 46341, 2147488281 result elements', '1, 1, ones(1, 1, 46341)', big, ''
    'rx1 * rc2 = 2^32', 'zeros(2048), zeros(1, 1, 2^21), zeros(2048, 1)', big, oom
    };
here = fileparts(which('call'));
octave = fullfile(OCTAVE_HOME, 'bin', 'octave-cli');
for k = 1:rows(wide)
    [label, args, line32, line64] = wide{k, :};
    line = line32;
    if bits == 64
        line = line64;
    end
    code = sprintf(['addpath(''%s'', ''%s''); [msg, Y, got] = call(''tarvel'', %s); ' ...
                    'printf(''%%s'', msg); printf(''gave %%d\\n'', got);'], ...
                   dist, here, args);
    [status, out] = system(sprintf( ...
        'ulimit -v 4194304 && %s --norc --quiet --no-history --eval "%s"', ...
        octave, code));
    tally('check', status == 0, sprintf('%s: the child Octave exited with %d: %s', ...
                                        label, status, out));
    said = regexprep(out, 'gave \d+\n$', '');
    gave = regexp(out, 'gave (\d+)\n$', 'tokens', 'once');
    tally('check', ~isempty(gave), sprintf('%s: the child printed "%s"', label, out));
    if ~isempty(gave)
        check_call(label, said, str2double(gave{1}), line, false);
    end
end
tally('report');
exit(tally('failed') > 0);
end

function check_call(label, msg, got, line, gives)
% The call printed exactly line (nothing for '') and gave an output or not.
said = '';
if ~isempty(line)
    said = sprintf('%s\n', line);
end
tally('check', strcmp(msg, said), sprintf('%s: printed "%s", not "%s"', label, msg, line));
tally('check', got == gives, sprintf('%s: gave an output %d, not %d', label, got, gives));
end
