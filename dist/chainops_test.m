function varargout = chainops_test()
%CHAINOPS_TEST  Check tarvel and kemrin on this host against references of its own.
%
%   chainops_test
%   ok = chainops_test()
%
%   Calls tarvel and kemrin as this host resolves them (the compiled
%   plug-ins, or the .m code where no plug-in for the platform is found)
%   and compares every result with a reference computed here from the
%   documented formulas, with plain loops and elementwise arithmetic that
%   involve neither the functions under test nor the host's BLAS or LAPACK.
%
%   It first prints what it tests: the host and its version, the file the
%   host runs for each function and whether that is a plug-in or the .m
%   code, and the BLAS and LAPACK the host reports. Then it checks
%     - a table of shapes: zero extents, trailing extents of 1 left out,
%       kemrin's rhs in several shapes, XAX1 slices that are not symmetric
%       (so that the orientation of tarvel's result shows), and sizes large
%       enough for the BLAS to work in blocks;
%     - kemrin's exactly singular blocks: they keep their right-hand side,
%       and info, the step of the first exactly zero pivot, is compared
%       exactly;
%     - every refusal a call can reach: the line printed, captured with
%       evalc, is the documented one exactly, and the call returns no
%       output;
%     - that every call leaves its inputs unchanged, and that an accepted
%       call prints nothing;
%     - that kemrin's Y is the same, bit for bit, with one output and with
%       two, where the host gives the same bits for the same call twice
%       (otherwise that comparison is skipped, with a note saying why).
%   For each failed check it prints one line, starting with "FAIL:", naming
%   the function, the shapes of the operands and the largest difference
%   found; its last line is "N passed, M failed". ok is true only when no
%   check failed. It needs no toolbox and takes about a second.
%
%   If a check fails, please report it with the whole output, from its
%   first line to its last, to the chainops project: the README.md of the
%   MATLAB zip names its issue tracker.
%
%   See also TARVEL, KEMRIN.

% Written in the language that MATLAB (R2021a and later) and GNU Octave
% (7 and later) share. Each case builds its operands with a function of no
% arguments, so that a fresh copy can be made after the call to show that
% the call left its inputs as they were. This file holds the cases; the
% calls and the counting of checks (call_*.m, record_*.m), the references
% (reference_*.m) and the header (describe_host.m) are in private/.
started = tic;
describe_host(fileparts(mfilename('fullpath')));
t = struct('passed', 0, 'failed', 0);
t = tarvel_table(t);
t = tarvel_worked(t);
t = kemrin_table(t);
t = kemrin_rhs_shapes(t);
t = kemrin_singular(t);
t = extra_inputs(t);
t = refusals(t);
fprintf('took %.1f s\n', toc(started));
fprintf('%d passed, %d failed\n', t.passed, t.failed);
if nargout > 0
    varargout{1} = t.failed == 0;
end
end

% ---------------------------------------------------------------------------
% tarvel.

function t = tarvel_table(t)
% rx1 rc1 n rc2 rx2; trailing extents of 1 leave the operands with fewer
% dimensions (a matrix XAX1 for rc1 = 1, a row C for rc1 = rc2 = 1, a
% matrix x for rx2 = 1), as the host makes them.
shapes = [1 1 1 1 1      % all scalars
          2 3 2 2 4
          3 2 4 2 5
          5 2 3 4 3
          6 4 2 2 3
          3 3 2 3 3
          4 2 3 3 1      % x a matrix
          1 3 4 2 5
          3 2 2 1 7
          2 5 1 3 7      % one slice
          2 1 3 2 3      % XAX1 a matrix
          3 1 4 1 1      % XAX1 and x matrices, C a row, Y 1 x 1
          7 5 6 4 8
          24 2 3 2 24    % large enough for the BLAS to work in blocks
          3 2 0 2 3      % n = 0: zeros
          3 2 2 0 3      % rc2 = 0: no elements
          0 2 2 3 2      % rx1 = 0: zeros
          3 0 2 3 2      % rc1 = 0: zeros
          3 2 2 3 0      % rx2 = 0: no elements
          0 0 0 0 0];
for k = 1:size(shapes, 1)
    e = shapes(k, :);
    make = @() tarvel_operands(e, k);
    t = tarvel_case(t, make, [], '');
end
end

function args = tarvel_operands(e, seed)
rx1 = e(1); rc1 = e(2); n = e(3); rc2 = e(4); rx2 = e(5);
args = {vals([rx1 rx1 rc1], seed), vals([rc1 n rc2], seed + 0.25), ...
        vals([rx1 n rx2], seed + 0.5)};
end

function t = tarvel_worked(t)
% A worked example whose result is known exactly: x_1 = [1 1; 0 1] and
% x_1' * XAX1 * x_1 = [1 3; 4 10]. With XAX1 taken the other way round the
% result would be [1 4; 3 10].
make = @() {[1 2; 3 4], 1, reshape([1 0 1 1], 2, 1, 2)};
t = tarvel_case(t, make, [1; 4; 3; 10], 'the example of the help text');
end

function t = tarvel_case(t, make, exact, note)
% One call of tarvel on the operands that make() gives, compared with the
% reference (or with exact, when given, which must be met exactly); note,
% when not empty, tells the case apart from others of its shapes.
args = make();
what = ['tarvel, ' shapes_of({'XAX1', 'C', 'x'}, args)];
if ~isempty(note)
    what = [what ' (' note ')'];
end
[t, out] = call_accepted(t, 'tarvel', what, make, 1);
if isempty(out)
    return
end
[R, S, K] = reference_tarvel(args{:});
% Each element of Y is a sum of K = n*rx1*rx1*rc1 products of four
% factors. However the additions are ordered and the products grouped,
% the computed sum is within gamma(K + 3) * S of the exact one, S being
% the same sum over the magnitudes of the terms and gamma(m) about
% m * eps / 2; the reference and the function under test are each that
% close, so they differ by at most (K + 3) * eps * S. Twice that is
% allowed, for S itself being rounded. Where every sum is empty the
% result must be exactly zero.
tol = 2 * (K + 3) * eps * S;
if ~isempty(exact)
    R = exact;
    tol = zeros(size(R));
end
t = record_close(t, what, 'Y', out{1}, R, tol);
end

% ---------------------------------------------------------------------------
% kemrin.

function t = kemrin_table(t)
% rx1 rc1 q1 q2; rhs given as an rx1 x q1 x q2 array.
shapes = [1 1 1 1        % all scalars
          2 3 2 2
          3 2 4 5        % many blocks
          4 3 2 1
          5 1 3 1        % XAX1 a matrix
          3 1 4 1        % XAX1 a matrix, CXC2 a row
          1 3 5 2        % scalar blocks
          4 6 1 3
          6 1 1 1        % one block
          2 2 6 4        % many 2 x 2 blocks
          4 2 10 4       % many 4 x 4 blocks
          12 4 2 3
          70 2 2 1       % large enough for LAPACK to work in blocks
          3 2 0 4        % no blocks
          3 2 4 0        % no blocks
          0 2 2 3        % blocks of no rows: Y empty, info zeros
          3 0 2 2        % rc1 = 0: every block zero, Y = rhs, info ones
          0 0 0 0];
for k = 1:size(shapes, 1)
    e = shapes(k, :);
    make = @() kemrin_operands(e, k, [e(1) e(3) e(4)]);
    t = kemrin_case(t, make, [], []);
end
end

function t = kemrin_rhs_shapes(t)
% rhs is taken in storage order whatever its shape: a column, an
% (rx1*q1) x q2 matrix, a row and a q2 x q1 x rx1 array all give the Y of
% the rx1 x q1 x q2 array, bit for bit.
e = [3 2 4 5];
rx1 = e(1); q1 = e(3); q2 = e(4);
make = @() kemrin_operands(e, 40, [rx1 q1 q2]);
base = call_captured('kemrin', make(), 1);
again = call_captured('kemrin', make(), 1);
forms = {[rx1 * q1 * q2 1], [rx1 * q1 q2], [1 rx1 * q1 * q2], [q2 q1 rx1]};
for k = 1:numel(forms)
    make = @() kemrin_operands(e, 40, forms{k});
    t = kemrin_case(t, make, [], []);
    args = make();
    what = ['kemrin, ' shapes_of({'XAX1', 'CXC2', 'rhs'}, args)];
    out = call_captured('kemrin', args, 1);
    t = record_bits(t, out{1}, base{1}, again{1}, what, ...
                    'Y is not that of the same rhs as an rx1 x q1 x q2 array');
end
end

function args = kemrin_operands(e, seed, rhs_shape)
% Blocks that are well conditioned and need row interchanges: every slice
% of XAX1 is (rx1 + 1) * I plus values below 1/2 in magnitude, with its
% rows turned by one place, and the weights in CXC2 lie between 1 and 2.
rx1 = e(1); rc1 = e(2); q1 = e(3); q2 = e(4);
X = vals([rx1 rx1 rc1], seed) / 2;
turn = [2:rx1, 1];
turn = turn(1:rx1);
for s = 1:rc1
    D = X(:, :, s) + (rx1 + 1) * eye(rx1);
    X(:, :, s) = D(turn, :);
end
W = 1 + vals([rc1 q1 q2], seed + 0.5) .^ 2;
rhs = reshape(vals([rx1 q1 q2], seed + 0.75), [rhs_shape 1]);
args = {X, W, rhs};
end

function t = kemrin_singular(t)
% Blocks built to meet an exactly zero pivot at a known step, with small
% integers and pivots that are powers of two, so that every value of the
% elimination is exact in any order of operations and any LU with row
% interchanges (the first entry of largest magnitude as the pivot) stops
% at the same step. Each case: its operands, the info expected, Y when it
% is exact, and what the case is. The last one holds eight 4 x 4 blocks in
% a 4 x 2 layout: S1 to S5, the zero matrix, S1 + S2 and 2 * S2.
S1 = [2 1 0 0; 4 2 0 0; 0 0 1 0; 0 0 0 1];   % zero pivot at step 2
S2 = [0 1 0 0; 1 0 0 0; 0 0 2 0; 0 0 0 4];   % regular, needs interchanges
S3 = [0 1 2 0; 0 3 4 0; 0 5 6 0; 0 0 0 1];   % zero first column: step 1
S4 = [1 0 0 0; 0 1 0 0; 1 1 0 0; 0 0 0 0];   % step 3
S5 = [1 0 0 0; 0 1 0 0; 0 0 1 0; 1 1 1 0];   % only the last pivot: step 4
I5 = eye(5);
W = [I5, zeros(5, 1), I5(:, 1) + I5(:, 2), 2 * I5(:, 2)];
cases = {
    @() {[2 0; 0 1], [0 1], [5; 6; 7; 8]}, [1; 0], [5; 6; 3.5; 8], ...
        'the example of the help text: block 1 is the zero matrix'
    @() {[1 2; 2 4], 1, [5; 6]}, 2, [5; 6], '[1 2; 2 4]'
    @() {[0 1; 1 0], 1, [5; 6]}, 0, [6; 5], '[0 1; 1 0]'
    @() {reshape([2 3], 1, 1, 2), [1 0 3; 0 0 -2], [4 5 6]}, [0; 1; 1], [2; 5; 6], ...
        'scalar blocks 2, 0 and 3 * 2 - 2 * 3'
    @() {cat(3, S1, S2, S3, S4, S5), reshape(W, 5, 4, 2), ...
         reshape(cos(1:32), 4, 4, 2)}, [2 4; 0 1; 1 0; 3 0], [], ...
        'singular at steps 2, 1, 3 and 4, the zero matrix, and regular blocks'};
for k = 1:size(cases, 1)
    t = kemrin_case(t, cases{k, :});
end
end

function t = kemrin_case(t, make, info_exact, y_exact, note)
% One call of kemrin with one output and one with two on the operands that
% make() gives. info must be that of the reference elimination (or
% info_exact, when given) exactly; a block left unsolved must hold its rhs
% bit for bit, a solved one be close to the reference solution (or equal
% y_exact, when given); Y must be the same bits with one output and two.
% note, when given, tells the case apart from others of its shapes.
args = make();
what = ['kemrin, ' shapes_of({'XAX1', 'CXC2', 'rhs'}, args)];
if nargin > 4
    what = [what ' (' note ')'];
end
[t, one] = call_accepted(t, 'kemrin', what, make, 1);
[t, two] = call_accepted(t, 'kemrin', what, make, 2);
if isempty(one) || isempty(two)
    return
end
[R, info, tol] = reference_kemrin(args{:});
if ~isempty(info_exact)
    info = info_exact;
end
if ~isempty(y_exact)
    R = y_exact;
    tol = zeros(size(R));
end
t = record_close(t, what, 'Y', one{1}, R, tol);
again = call_captured('kemrin', make(), 1);
t = record_bits(t, two{1}, one{1}, again{1}, what, ...
                'Y is not the same bits with one output and with two');
got = two{2};
if ~isequal(size(got), size(info))
    t = record_check(t, false, what, sprintf('info is %s, not %s', dims_text(got), ...
                                             dims_text(info)));
    return
end
bad = find(got ~= info);
if isempty(bad)
    t = record_check(t, true);
else
    t = record_check(t, false, what, sprintf(['info differs in %d of %d blocks, ' ...
        'first in block %d: %s, expected %d'], numel(bad), numel(info), ...
        bad(1), num2str(got(bad(1))), info(bad(1))));
end
end
% ---------------------------------------------------------------------------
% Both.

function t = extra_inputs(t)
% Inputs past the third are ignored: the result is the same bits.
calls = {'tarvel', @() tarvel_operands([2 3 2 2 4], 50)
         'kemrin', @() kemrin_operands([3 2 4 5], 51, [3 4 5])};
for k = 1:size(calls, 1)
    fn = calls{k, 1};
    make = calls{k, 2};
    base = call_captured(fn, make(), 1);
    again = call_captured(fn, make(), 1);
    more = @() [make(), {'a fourth input', 5}];
    what = sprintf('%s, five inputs', fn);
    [t, out] = call_accepted(t, fn, what, more, 1);
    if ~isempty(out)
        t = record_bits(t, out{1}, base{1}, again{1}, what, ...
                        'Y is not that of the first three inputs alone');
    end
end
end

function t = refusals(t)
% Every refusal a call can reach, each with the one line it prints: a
% valid call (tarvel: XAX1 2x2x3, C 3x4x2, x 2x4x5; kemrin: XAX1 2x2x3,
% CXC2 3x3x2, rhs 2x3x2) with one thing changed. The operand after a
% refused one is replaced by one that is wrong too, where that tells
% whether it was looked at.
T = 'Specify at least XAX1,C,x';
K = 'Specify at least XAX1,CXC2, rhs';
sq = 'XAX1 is not square!';
rc = 'rc1 in XAX1 and C are not consistent!';
nd = 'is not a real full double array!';
d4 = 'has more than three dimensions!';
ops = @(X, C, x) {X, C, x};
X = vals([2 2 3], 1);
C = vals([3 4 2], 2);
x = vals([2 4 5], 3);
Xk = X + 3;
W = vals([3 3 2], 4);
r = vals([2 3 2], 5);
c = {
    'tarvel', 'no inputs', @() {}, T
    'tarvel', 'one input', @() {X}, T
    'tarvel', 'two inputs', @() {X, C}, T
    'tarvel', 'XAX1 3x4x2', @() ops(vals([3 4 2], 1), vals([4 4 2], 2), x), sq
    'tarvel', 'XAX1 2x3', @() ops(vals([2 3], 1), C, x), sq
    'tarvel', 'XAX1 2x2x4', @() ops(vals([2 2 4], 1), C, vals([3 4 5], 3)), rc
    'tarvel', 'XAX1 2x2', @() ops(vals([2 2], 1), C, x), rc
    'tarvel', 'C 2x4x2', @() ops(X, vals([2 4 2], 2), vals([3 3 5], 3)), rc
    'tarvel', 'x 3x4x5', @() ops(X, C, vals([3 4 5], 3)), 'rx1 in XAX1 and x are not consistent!'
    'tarvel', 'x 3x3x5', @() ops(X, C, vals([3 3 5], 3)), 'rx1 in XAX1 and x are not consistent!'
    'tarvel', 'x 2x3x5', @() ops(X, C, vals([2 3 5], 3)), 'n in C and x are not consistent!'
    'tarvel', 'C 3x0x2', @() ops(X, zeros(3, 0, 2), x), 'n in C and x are not consistent!'
    'tarvel', 'XAX1 single', @() ops(single(X), C, x), ['XAX1 ' nd]
    'tarvel', 'XAX1 single 3x4', @() ops(single(vals([3 4], 1)), C, x), ['XAX1 ' nd]
    'tarvel', 'XAX1 complex', @() ops(complex(X, 1), C, x), ['XAX1 ' nd]
    'tarvel', 'XAX1 cell', @() ops(num2cell(X), C, x), ['XAX1 ' nd]
    'tarvel', 'C int32', @() ops(X, int32(C), single(x)), ['C ' nd]
    'tarvel', 'C sparse', @() ops(X, sparse(C(:, :)), x), ['C ' nd]
    'tarvel', 'C struct', @() ops(X, struct('a', 1), x), ['C ' nd]
    'tarvel', 'x logical', @() ops(X, C, x > 0), ['x ' nd]
    'tarvel', 'x char', @() ops(X, C, char(65 + zeros(2, 4, 5))), ['x ' nd]
    'tarvel', 'x uint8', @() ops(X, C, uint8(x)), ['x ' nd]
    'tarvel', 'XAX1 2x2x3x2', @() ops(cat(4, X, X), C, x), ['XAX1 ' d4]
    'tarvel', 'C 3x4x2x2', @() ops(X, cat(4, C, C), x), ['C ' d4]
    'tarvel', 'x 2x4x5x1x3', @() ops(X, C, ones(2, 4, 5, 1, 3)), ['x ' d4]
    'tarvel', 'x 2x4x5x0', @() ops(X, C, zeros(2, 4, 5, 0)), ['x ' d4]
    'tarvel', 'x 1x0x2^33', @() ops(1, zeros(1, 0), zeros(1, 0, 2^33)), 'XAX1, C and x are too large!'
    'kemrin', 'no inputs', @() {}, K
    'kemrin', 'one input', @() {Xk}, K
    'kemrin', 'two inputs', @() {Xk, W}, K
    'kemrin', 'XAX1 3x4x2', @() ops(vals([3 4 2], 1), vals([4 3 2], 2), r), sq
    'kemrin', 'XAX1 2x3', @() ops(vals([2 3], 1), W, r), sq
    'kemrin', 'XAX1 2x2x2', @() ops(vals([2 2 2], 1), W, vals(7, 5)), rc
    'kemrin', 'XAX1 2x2', @() ops(vals([2 2], 1), W, r), rc
    'kemrin', 'CXC2 2x3x3', @() ops(Xk, vals([2 3 3], 2), r), rc
    'kemrin', 'CXC2 18x1', @() ops(Xk, vals([18 1], 2), r), rc
    'kemrin', 'rhs 11x1', @() ops(Xk, W, vals([11 1], 5)), 'RHS size is not consistent!'
    'kemrin', 'rhs 13x1', @() ops(Xk, W, vals([13 1], 5)), 'RHS size is not consistent!'
    'kemrin', 'rhs 2x3', @() ops(Xk, W, vals([2 3], 5)), 'RHS size is not consistent!'
    'kemrin', 'rhs 0x1', @() ops(Xk, W, zeros(0, 1)), 'RHS size is not consistent!'
    'kemrin', 'XAX1 single', @() ops(single(Xk), W, r), ['XAX1 ' nd]
    'kemrin', 'XAX1 cell', @() ops(num2cell(Xk), W, r), ['XAX1 ' nd]
    'kemrin', 'CXC2 logical', @() ops(Xk, W > 0, int8(r)), ['CXC2 ' nd]
    'kemrin', 'CXC2 sparse', @() ops(Xk, sparse(W(:, :)), r), ['CXC2 ' nd]
    'kemrin', 'CXC2 struct', @() ops(Xk, struct('a', 1), r), ['CXC2 ' nd]
    'kemrin', 'CXC2 complex', @() ops(Xk, complex(W, 0), r), ['CXC2 ' nd]
    'kemrin', 'rhs int32', @() ops(Xk, W, int32(r)), ['rhs ' nd]
    'kemrin', 'rhs complex', @() ops(Xk, W, complex(r, 1)), ['rhs ' nd]
    'kemrin', 'rhs char', @() ops(Xk, W, char(65 + zeros(2, 3, 2))), ['rhs ' nd]
    'kemrin', 'XAX1 2x2x3x2', @() ops(cat(4, Xk, Xk), W, r), ['XAX1 ' d4]
    'kemrin', 'CXC2 3x3x1x2', @() ops(Xk, reshape(W, 3, 3, 1, 2), r), ['CXC2 ' d4]
    'kemrin', 'rhs 2x3x1x2', @() ops(Xk, W, reshape(r, 2, 3, 1, 2)), ['rhs ' d4]
    'kemrin', 'XAX1 2^31x2^31x0', @() ops(zeros(2^31, 2^31, 0), zeros(0, 0), zeros(0, 1)), ...
        'XAX1, CXC2 and rhs are too large!'};
for k = 1:size(c, 1)
    [fn, label, make, msg] = c{k, :};
    t = call_refused(t, fn, label, make, msg, 1);
    if strcmp(fn, 'kemrin')
        t = call_refused(t, fn, label, make, msg, 2);
    end
end
% With two outputs kemrin also needs q1*q2 as a count.
t = call_refused(t, 'kemrin', 'CXC2 0x2^31x2^31', ...
            @() ops(zeros(0, 0, 0), zeros(0, 2^31, 2^31), zeros(0, 1)), ...
            'XAX1, CXC2 and rhs are too large!', 2);
end

% ---------------------------------------------------------------------------
% Operands and labels.

function a = vals(d, seed)
% An array of extents d with values in [-1, 1] that follow no symmetry.
a = reshape(sin(seed + 0.7 * (1:prod(d))), [d 1 1]);
end

function s = shapes_of(names, args)
parts = cell(1, numel(args));
for k = 1:numel(args)
    parts{k} = sprintf('%s %s', names{k}, dims_text(args{k}));
end
s = strjoin(parts, ', ');
end
