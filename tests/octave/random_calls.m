function random_calls(dist, root, only)
% random_calls(dist, root): the .m code against the plug-ins of dist on
% seeded random calls of both functions, in one process: the .m code alone
% in a temporary folder (use_host 'm'), the plug-ins copied beside it as
% tarvel_mex.mex and kemrin_mex.mex. Each call draws its shapes (extents 0,
% 1, 2 and small primes, trailing extents left out, rhs in several shapes),
% its values (normal, integer, huge, tiny, subnormal, with -0, NaN and
% +-Inf anywhere), kemrin's exactly singular blocks (zero rows, columns or
% weights, repeated rows, low-rank integer blocks, blocks singular only in
% exact arithmetic), the refusals of the message table, extra inputs and
% the number of outputs. Both must print the same (a refusal line, or
% nothing), both give an output or neither, raise the same error or none,
% leave their inputs unchanged, and give
%   - tarvel: Y within the rounding bound of the closed form in every
%     element that no NaN or Inf reaches, and non-finite in both where one
%     surely does (a term whose factors are all nonzero, one of them not
%     finite); elements a product could overflow in are compared only
%     where both are finite;
%   - kemrin: info exactly, and Y within a bound of the block's condition
%     in the blocks that no NaN or Inf reaches, or exactly rhs where a
%     block is left unsolved.
%
% CHAINOPS_RANDOM="COUNT" or "COUNT:SEED" sets the number of calls of each
% function (2000) and the seed (1). Call k draws from the state [SEED; k]
% alone, so random_calls(dist, root, k) with the same setting runs that
% call again, showing it. A failure prints the seed, the call's number and
% the call with its operands written out. Prints what it compared and
% exits 1 on a failure.
[count, seed] = settings();
tmp = use_host('m', dist, root);
copyfile(fullfile(dist, 'tarvel.mex'), fullfile(tmp, 'tarvel_mex.mex'));
copyfile(fullfile(dist, 'kemrin.mex'), fullfile(tmp, 'kemrin_mex.mex'));
cleanup = onCleanup(@() remove(tmp));
if nargin < 3
    only = 1:2 * count;
end
printf('random_calls: seed %d, %d calls of each function\n', seed, count);
st = struct('calls', 0, 'refused', 0, 'compared', 0, 'reached', 0, 'loose', 0, ...
            'blocks', 0, 'solved', 0, 'unsolved', 0, 'nonfinite', 0, 'split', 0);
failed = 0;
started = tic;
for k = only
    rand('state', [seed; k]);
    randn('state', [seed; k]);
    if mod(k, 2)
        [fn, args, nout] = draw_tarvel();
    else
        [fn, args, nout] = draw_kemrin();
    end
    [why, st] = compare(fn, args, nout, st);
    if numel(only) == 1
        printf('%s\n', call_text(fn, args, nout));
    end
    if ~isempty(why)
        failed = failed + 1;
        printf('FAIL: call %d of seed %d: %s\n', k, seed, why);
        printf('      %s\n', call_text(fn, args, nout));
        printf('      again: CHAINOPS_RANDOM=%d:%d, random_calls(dist, root, %d)\n', count, seed, k);
        if failed >= 10
            printf('stopped after 10 failures\n');
            break
        end
    end
end
printf(['%d calls in %.1f s: %d refused; tarvel %d elements compared, %d reached by ' ...
        'NaN or Inf, %d that could overflow or a zero factor leaves open; kemrin %d ' ...
        'blocks, %d solved and compared, %d left unsolved, %d holding NaN or Inf, ' ...
        '%d that the host''s lu and dgesv decide differently\n'], st.calls, toc(started), ...
       st.refused, st.compared, st.reached, st.loose, st.blocks, st.solved, st.unsolved, ...
       st.nonfinite, st.split);
printf('%d failed\n', failed);
exit(failed > 0);
end

function [count, seed] = settings()
count = 2000;
seed = 1;
s = getenv('CHAINOPS_RANDOM');
if ~isempty(s)
    v = sscanf(s, '%d:%d');
    count = v(1);
    if numel(v) > 1
        seed = v(2);
    end
end
end

function remove(tmp)
confirm_recursive_rmdir(false, 'local');
rmdir(tmp, 's');
end

% ---------------------------------------------------------------- drawing

function e = extent(big)
% An extent: 0, 1, 2 or a small prime, mostly 1 to 3; with big, sometimes
% 9 or 11 (kemrin's blocks above 8 x 8 take another way in the .m code).
e = pick([0 1 2 3 5 7], [1 3 3 3 1 1]);
if nargin > 0 && big && rand < 0.15
    e = pick([9 11]);
end
end

function v = ri(range, varargin)
% randi, without its cost: integers in range ([lo hi], or 1 to range),
% of the extents given.
if isscalar(range)
    range = [1 range];
end
if isempty(varargin)
    varargin = {1, 1};
end
v = range(1) + floor(rand(varargin{:}) * (range(2) - range(1) + 1));
end

function v = pick(values, weights)
if nargin < 2
    weights = ones(size(values));
end
c = cumsum(weights) / sum(weights);
v = values(find(rand <= c, 1));
end

function a = values(d, kind)
% An array of extents d, of one kind of values, with special values
% sprinkled in now and then.
if nargin < 2
    kind = pick({'normal', 'int', 'huge', 'tiny', 'subnormal'}, [10 4 1 1 1]);
    kind = kind{1};
end
n = prod(d);
switch kind
    case 'normal'
        a = randn(n, 1);
    case 'int'
        a = ri([-3 3], n, 1);
    case 'huge'
        a = randn(n, 1) * 10^ri([100 300]);
    case 'tiny'
        a = randn(n, 1) * 10^-ri([100 300]);
    case 'subnormal'
        a = randn(n, 1) .* 2.^-ri([1020 1074], n, 1);
end
if rand < 0.25 && n > 0
    special = [NaN, Inf, -Inf, -0, 0, 2^-1074, realmin, realmax];
    m = rand(n, 1) < 0.1;
    a(m) = special(ri(numel(special), nnz(m), 1));
end
a = reshape(a, [d, 1, 1]);
end

function [fn, args, nout] = draw_tarvel()
fn = 'tarvel';
rx1 = extent();
rc1 = extent();
n = extent();
rc2 = extent();
rx2 = extent();
args = {values([rx1 rx1 rc1]), values([rc1 n rc2]), values([rx1 n rx2])};
nout = pick([0 1 2], [2 12 1]);
if rand < 0.15
    [args, nout] = refusal('tarvel', args, nout);
end
args = extra(args);
end

function [fn, args, nout] = draw_kemrin()
fn = 'kemrin';
rx1 = extent(true);
rc1 = extent();
q1 = extent();
q2 = extent();
X = values([rx1 rx1 rc1]);
W = values([rc1 q1 q2]);
if rand < 0.4 && rx1 > 0
    [X, W] = singular(X, W, rx1, rc1, q1, q2);
end
% rhs in one of its shapes, all with rx1*q1*q2 elements.
shapes = {[rx1 q1 q2], [rx1 * q1, q2], [rx1 * q1 * q2, 1], [1, rx1 * q1 * q2], [q2 q1 rx1]};
r = values(shapes{ri(numel(shapes))});
args = {X, W, r};
nout = pick([0 1 2 3], [1 6 6 1]);
if rand < 0.15
    [args, nout] = refusal('kemrin', args, nout);
end
args = extra(args);
end

function [X, W] = singular(X, W, n, rc1, q1, q2)
% Exactly singular blocks, or blocks singular only in exact arithmetic,
% from integers, so that every way of forming them gives the same bits.
switch ri(6)
    case 1  % a zero row of every block
        X = round(X);
        X(ri(n), :, :) = 0;
    case 2  % a zero column of every block
        X = round(X);
        X(:, ri(n), :) = 0;
    case 3  % a repeated row
        X = ri([-3 3], size(X));
        X(ri(n), :, :) = X(ri(n), :, :);
    case 4  % zero weights: some blocks are the zero matrix
        W = reshape(W, rc1, q1 * q2);
        W(:, rand(1, q1 * q2) < 0.5) = 0;
        W = reshape(W, rc1, q1, q2);
    case 5  % integer blocks of lower rank, one slice
        r = ri([0, max(0, n - 1)]);
        X = ri([-3 3], n, r) * ri([-3 3], r, n);
        W = ri([-2 2], 1, q1, q2);
    otherwise  % a graph Laplacian: singular, but LAPACK may find a tiny pivot
        A = triu(ri([0 4], n), 1);
        A = A + A';
        X = diag(sum(A, 2)) - A;
        W = ri([-2 2], 1, q1, q2);
end
end

function args = extra(args)
% Inputs past the third, which both must ignore.
if rand < 0.1
    more = {1, 'x', {}, int8(3), zeros(2, 2, 2, 2)};
    args = [args, more(1:ri(numel(more)))];
end
end

function [args, nout] = refusal(fn, args, nout)
% One of the refusals of the message table, the operands after the refused
% one sometimes spoiled too (only the first failing check may print).
nout = min(nout, 2);
switch ri(7)
    case 1
        args = args(1:ri([0 2]));
        return
    case 2  % too large: only empty operands with huge extents get there
        if strcmp(fn, 'tarvel')
            args = {1, zeros(1, 0), zeros(1, 0, 2^33)};
        elseif rand < 0.5
            args = {zeros(2^31, 2^31, 0), zeros(0, 0), zeros(0, 1)};
        else
            args = {zeros(0, 0, 0), zeros(0, 2^31, 2^31), zeros(0, 1)};
            nout = 2;
        end
        return
    case 3  % an operand of another kind
        m = ri(3);
        args{m} = other_kind(args{m});
    case 4  % an operand of four dimensions
        m = ri(3);
        if rand < 0.5
            args{m} = cat(4, args{m}, args{m});
        else
            args{m} = zeros([size(args{m}, 1), size(args{m}, 2), size(args{m}, 3), 0]);
        end
    otherwise  % extents that do not match
        m = ri(3);
        d = [size(args{m}, 1), size(args{m}, 2), size(args{m}, 3)];
        i = ri(3);
        if m == 3 && strcmp(fn, 'kemrin')
            d = [prod(d) + pick([-1 1 2]), 1, 1];
            d(1) = max(d(1), 0);
            if d(1) == numel(args{3})
                d(1) = d(1) + 1;
            end
        else
            d(i) = d(i) + pick([1 2]);
        end
        args{m} = values(d);
end
for j = m + 1:3
    if rand < 0.3
        args{j} = other_kind(args{j});
    end
end
end

function b = other_kind(a)
kinds = {@single, @int32, @uint8, @logical, @(v) char(65 + floor(26 * rand(size(v)))), ...
         @(v) num2cell(v), @(v) struct('v', v), @(v) complex(v, 1), @(v) sparse(v(:, :))};
f = kinds{ri(numel(kinds))};
a(~isfinite(a)) = 1;
b = f(a);
end

% -------------------------------------------------------------- comparing

function [why, st] = compare(fn, args, nout, st)
% '' when the .m code and the plug-in agree on the call, else what differs.
st.calls = st.calls + 1;
m = call_one(fn, args, nout);
x = call_one([fn '_mex'], args, nout);
why = '';
if ~strcmp(m.text, x.text)
    why = sprintf('printed "%s" (.m) and "%s" (plug-in)', strtrim(m.text), strtrim(x.text));
elseif ~strcmp(m.err, x.err)
    why = sprintf('errors "%s" (.m) and "%s" (plug-in)', m.err, x.err);
elseif ~m.same || ~x.same
    why = sprintf('inputs changed: .m %d, plug-in %d', ~m.same, ~x.same);
elseif ~m.kept || ~x.kept
    why = sprintf('lastwarn or lasterr changed: .m %d, plug-in %d', ~m.kept, ~x.kept);
elseif numel(m.out) ~= numel(x.out)
    why = sprintf('%d outputs (.m) and %d (plug-in)', numel(m.out), numel(x.out));
end
if ~isempty(why)
    return
end
if ~isempty(m.text)
    st.refused = st.refused + 1;
    if ~isempty(m.out)
        why = 'a refused call gave an output';
    end
    return
end
if isempty(m.out)
    return
end
if ~same_size(m.out{1}, x.out{1})
    why = sprintf('Y is %s (.m) and %s (plug-in)', mat2str(size(m.out{1})), mat2str(size(x.out{1})));
    return
end
if strcmp(fn, 'tarvel')
    [why, st] = tarvel_values(args, m.out{1}, x.out{1}, st);
else
    [why, st] = kemrin_values(args, m.out, x.out, st);
end
end

function r = call_one(fn, args, nout)
% Calls fn with nout outputs, capturing what it prints and the error it
% raises; r.same tells whether the inputs were left as they were.
before = cellfun(@copy_of, args, 'UniformOutput', false);
err = '';
% The call as a user writes it, [o1, o2] = fn(...), so that the host
% checks each output as it does there.
names = arrayfun(@(o) sprintf('o%d', o), 1:nout, 'UniformOutput', false);
lhs = '';
if nout > 0
    lhs = ['[' strjoin(names, ', ') '] = '];
end
o1 = [];
o2 = [];
o3 = [];
lastwarn('the warning before the call', 'random_calls:before');
lasterr('the error before the call', 'random_calls:before');
text = evalc(['try, ' lhs fn '(args{:}); catch e, err = e.message; end']);
[w, wid] = lastwarn();
[~, eid] = lasterr();
% A call leaves lastwarn as it was, and lasterr too unless it raised an
% error itself.
r.kept = strcmp(w, 'the warning before the call') && strcmp(wid, 'random_calls:before') && ...
         (~isempty(err) || strcmp(eid, 'random_calls:before'));
out = {};
if isempty(err)
    out = {o1, o2, o3};
    out = out(1:nout);
end
r.text = text;
r.err = err;
r.out = out;
r.same = true;
for i = 1:numel(args)
    r.same = r.same && same_bits(args{i}, before{i});
end
end

function c = copy_of(a)
% A copy that shares no data with a.
c = a;
if isnumeric(a) && ~issparse(a) && numel(a) > 0
    c(1) = a(1);
end
end

function s = same_bits(a, b)
% Whether a and b hold the same, -0 and NaN payloads included.
if isa(a, 'double') && isreal(a) && ~issparse(a)
    s = isa(b, 'double') && isreal(b) && ~issparse(b) && same_size(a, b) && ...
        all(typecast(a(:), 'uint64') == typecast(b(:), 'uint64'));
else
    s = strcmp(class(a), class(b)) && same_size(a, b) && isequaln(a, b);
end
end

function s = same_size(a, b)
s = ndims(a) == ndims(b) && all(size(a) == size(b));
end

function [why, st] = tarvel_values(args, Ym, Yx, st)
why = '';
[X, C, x] = args{1:3};
[rx1, ~, rc1] = size(X);
n = size(C, 2);
% Counts of the terms of each element: with every factor finite, and with
% every factor nonzero and one of them not finite.
fin = @(a) double(isfinite(a));
nz = @(a) double(a ~= 0);
all_fin = closed(fin(x), fin(X), fin(C), fin(x));
sure = closed(nz(x), nz(X), nz(C), nz(x)) - ...
       closed(nz(x) .* fin(x), nz(X) .* fin(X), nz(C) .* fin(C), nz(x) .* fin(x));
reached = all_fin < rx1 * rx1 * rc1 * n;
% The sum of the magnitudes of each element's terms, and of every partial
% product of its factors (the other factors set to 1): together they bound
% the rounding, underflow included, and tell where a product could
% overflow. NaN and Inf are set to 0 here: they are in no term of the
% elements these sums are used for.
f = {magnitude(x), magnitude(X), magnitude(C), magnitude(x)};
S = closed(f{:});
part = zeros(size(S));
top = zeros(size(S));
for mask = 0:14
    g = f;
    for b = 1:4
        if bitand(mask, 2^(b - 1))
            g{b} = ones(size(g{b}));
        end
    end
    P = closed(g{:});
    part = part + P;
    top = max(top, P);
end
K = 2 * rx1 + rc1 + n + 3;
tol = 2 * (2 * K * eps * S + 8 * K * 2^-1074 * part);
risky = ~(top < 2^1000) & ~reached;
open = reached & ~sure;
fine = ~reached & ~risky;
both = isfinite(Ym) & isfinite(Yx);
st.compared = st.compared + nnz(fine);
st.reached = st.reached + nnz(reached & sure);
st.loose = st.loose + nnz(open | risky);
bad = fine & ~(abs(Ym - Yx) <= tol);
bad = bad | (risky & both & isfinite(tol) & ~(abs(Ym - Yx) <= tol));
if rx1 * rc1 * n == 0
    % No term at all: zero, whatever x holds.
    bad = Ym ~= 0 | Yx ~= 0;
end
bad = bad | (reached & sure & (isfinite(Ym) | isfinite(Yx)));
if any(bad(:))
    i = find(bad, 1);
    why = sprintf('tarvel: element %d of Y is %.17g (.m) and %.17g (plug-in), allowed %.3g', ...
                  i, Ym(i), Yx(i), tol(i));
end
end

function m = magnitude(a)
m = abs(a);
m(~isfinite(m)) = 0;
end

function Y = closed(xl, X, C, xr)
% The closed form Y(k, a, c) = sum over r, p, i, s of xl(r, i, k)
% X(r, p, s) C(s, i, c) xr(p, i, a), as an (rx2*rx2) x rc2 matrix: the
% products K(r, p, i, k, a) = xl(r, i, k) xr(p, i, a) against the sums
% M(r, p, i, c) = sum over s of X(r, p, s) C(s, i, c), in one product.
[rx1, ~, rc1] = size(X);
[~, n, rc2] = size(C);
rx2 = size(xl, 3);
M = reshape(reshape(X, rx1 * rx1, rc1) * reshape(C, rc1, n * rc2), rx1 * rx1 * n, rc2);
K = reshape(xl, rx1, 1, n, rx2) .* reshape(xr, 1, rx1, n, 1, rx2);
Y = reshape(K, rx1 * rx1 * n, rx2 * rx2)' * M;
end

function [why, st] = kemrin_values(args, om, ox, st)
why = '';
[X, W, rhs] = args{1:3};
[n, ~, rc1] = size(X);
[~, q1, q2] = size(W);
q = q1 * q2;
two = numel(om) > 1;
if two && (~isequal(size(om{2}), [q1 q2]) || ~isequal(size(ox{2}), [q1 q2]))
    why = 'info is not q1 x q2';
    return
end
if n == 0 || q == 0 || rc1 == 0
    % No block is solved: Y is rhs, info all ones (rc1 = 0) or zeros.
    R = reshape(rhs, n * q1, q2);
    if ~same_bits(om{1}, R) || ~same_bits(ox{1}, R) || ...
            (two && ~isequal(om{2}, ox{2}))
        why = 'kemrin without a solve: Y is not rhs, or info differs';
    end
    return
end
Ym = reshape(om{1}, n, q);
Yx = reshape(ox{1}, n, q);
R = reshape(rhs, n, q);
X1 = reshape(X, n * n, rc1);
Wq = reshape(W, rc1, q);
F = ~isfinite(X1);
Z = X1 ~= 0;
for j = 1:q
    st.blocks = st.blocks + 1;
    w = Wq(:, j)';
    % An entry of the block's matrix is surely NaN or Inf where a term of
    % its sum has both factors nonzero and one of them not finite. Where a
    % NaN or Inf meets only a zero factor, whether it reaches the entry
    % depends on the BLAS (the reference BLAS skips zero factors), and the
    % block is left open; so is one whose sum could overflow.
    sure = any(any((F | ~isfinite(w)) & Z & (w ~= 0)));
    big = max([0; finite_abs(X1)]) * sum(finite_abs(w));
    open = any(any((F & (w == 0)) | (~isfinite(w) & ~Z))) || ~(big < 2^1000);
    holds = sure || any(~isfinite(R(:, j)));
    st.nonfinite = st.nonfinite + holds;
    if open
        continue
    end
    % The block's matrix as the plug-in forms it, and the verdicts of the
    % host's LAPACK on it: dgetrf's (Octave's lu) and dgesv's (the plug-in
    % on that matrix alone). They differ only where that LAPACK decides a
    % block one way in one and another in the other (seen with OpenBLAS
    % 0.3.29 and later, on blocks holding NaN or subnormal numbers); there
    % the .m code can only have lu's, and the block is counted apart.
    A = reshape(X1 * w', n, n);
    [~, U] = lu(A);
    f = find(diag(U) == 0, 1);
    if isempty(f), f = 0; end
    [~, g] = kemrin_mex(A, 1, zeros(n, 1));
    if two
        im = om{2}(j);
        ix = ox{2}(j);
    else
        % One output: the verdicts show only in Y.
        if holds
            continue
        end
        im = f;
        ix = g;
    end
    if f ~= g && im == f && ix == g
        st.split = st.split + 1;
        continue
    end
    if im ~= ix
        why = sprintf('kemrin: info of block %d is %d (.m) and %d (plug-in)', j, im, ix);
        return
    end
    if im > 0
        st.unsolved = st.unsolved + 1;
        if ~same_bits(Ym(:, j), R(:, j)) || ~same_bits(Yx(:, j), R(:, j))
            why = sprintf('kemrin: block %d, left unsolved, does not hold its rhs', j);
            return
        end
    elseif ~holds
        Aabs = reshape(abs(X1) * abs(w'), n, n);
        why = solved(A, Aabs, Ym(:, j), Yx(:, j), R(:, j), j, rc1);
        if ~isempty(why)
            return
        end
        st.solved = st.solved + 1;
    end
end
end

function a = finite_abs(v)
% The magnitudes of the finite entries of v, as a column.
a = abs(v(:));
a = a(isfinite(a));
end

function why = solved(A, Aabs, ym, yx, r, j, rc1)
% A solved block without NaN or Inf: both solutions within the bound of
% its condition, the rounding of its assembly from the sum of magnitudes
% Aabs included. Not compared where a pivot is subnormal (the .m code
% divides by it, the plug-in's LAPACK may not), or where the block is too
% ill-conditioned for the bound to say anything; a solution that is not
% finite must be so in both unless the block or rhs is far from 1 in scale.
why = '';
n = rows(A);
[~, U] = lu(A);
k = cond(A);
if any(abs(diag(U)) < realmin) || ~(k * eps < 1e-3)
    return
end
if ~all(isfinite([ym; yx]))
    a = abs([A(:); r]);
    a = a(a > 0);
    if ~isequal(isfinite(ym), isfinite(yx)) && k < 1e8 && all(a > 2^-400 & a < 2^400)
        why = sprintf('kemrin: block %d is finite in one and not in the other', j);
    end
    return
end
% The second term: an rhs or solution near underflow carries an absolute
% error of a few 2^-1074, which the inverse of A scales.
tol = 2 * 4 * (3 * n + rc1 * norm(Aabs) / norm(A)) * eps * k * max(norm(ym), norm(yx)) + ...
      2 * 8 * n * 2^-1074 * k / norm(A);
if ~(norm(ym - yx) <= tol)
    why = sprintf('kemrin: block %d differs by %.3g, allowed %.3g (condition %.3g)', ...
                  j, norm(ym - yx), tol, k);
end
end

% ---------------------------------------------------------------- showing

function s = call_text(fn, args, nout)
% The call written out, its operands as literals.
lits = cellfun(@literal, args, 'UniformOutput', false);
s = sprintf('%s(%s)', fn, strjoin(lits, ', '));
if nout == 1
    s = ['Y = ' s];
elseif nout > 1
    s = sprintf('[%s] = %s', strjoin(arrayfun(@(o) sprintf('o%d', o), 1:nout, ...
                                             'UniformOutput', false), ', '), s);
end
end

function s = literal(a)
if iscell(a)
    s = ['{' strjoin(cellfun(@literal, a(:)', 'UniformOutput', false), ', ') '}'];
    if ~isequal(size(a), [1 numel(a)])
        s = sprintf('reshape(%s, %s)', s, mat2str(size(a)));
    end
elseif isstruct(a)
    s = sprintf('struct(''v'', {%s})', literal(a.v));
elseif ischar(a)
    s = sprintf('reshape(''%s'', %s)', a(:)', mat2str(size(a)));
elseif issparse(a)
    s = sprintf('sparse(%s)', literal(full(a)));
elseif ~isreal(a)
    s = sprintf('complex(%s, %s)', literal(real(a)), literal(imag(a)));
elseif ~isa(a, 'double')
    s = sprintf('%s(%s)', class(a), literal(double(a)));
else
    v = strjoin(arrayfun(@(e) sprintf('%.17g', e), a(:)', 'UniformOutput', false), ' ');
    s = sprintf('reshape([%s], %s)', v, mat2str(size(a)));
end
end
