function kemrin_agree(dist, root)
% kemrin's .m code against the plug-in in dist, in one process: the .m code
% alone in a temporary folder (use_host 'm'), the plug-in copied beside it
% as kemrin_mex.mex. On integer blocks that are singular, or nearly, in
% exact arithmetic, both must give the same info and the same Y bit for
% bit, each the same whether a block comes alone, among 12 or among 400,
% and info must be that of Octave's own lu. Then the .m code's answer for a
% subnormal pivot, which is reference LAPACK's. Errors on the first fault.
tmp = use_host('m', dist, root);
copyfile(fullfile(dist, 'kemrin.mex'), fullfile(tmp, 'kemrin_mex.mex'));
cleanup = onCleanup(@() remove(tmp));
rand('state', 21);
for n = 2:10
    blocks = arrayfun(@(t) deficient(n, t), 1:400, 'UniformOutput', false);
    rhs = reshape(mod(1:n * 400, 7) - 3, n, 400);
    want = cellfun(@first_zero, blocks);
    % LAPACK finds some of them exactly singular and solves the others
    % with a tiny pivot.
    printf('n = %d: %d exactly singular, %d solved\n', n, nnz(want), nnz(~want));
    % All 400 blocks in one call, as a 20 x 20 grid.
    [Y, info] = both(blocks, 20, 20, rhs, n);
    assert(isequal(info(:)', want), 'n = %d: info is not that of lu', n);
    % The first 12 as a 3 x 4 grid, and each block alone.
    [Y12, info12] = both(blocks(1:12), 3, 4, rhs(:, 1:12), n);
    assert(isequal(Y12(:), Y(1:12 * n)') && isequal(info12(:), info(1:12)'), ...
           'n = %d: 12 blocks differ from 400', n);
    for j = 1:400
        [y1, i1] = both(blocks(j), 1, 1, rhs(:, j), n);
        assert(isequal(y1, Y((j - 1) * n + (1:n))) && i1 == info(j), ...
               'n = %d, block %d: alone it differs from 400', n, j);
    end
end
% The example of the fault: singular in exact arithmetic, alone and 12
% times over.
A = [3 -1 4; 3 4 -1; 4 1 3];
[Y, info] = both({A}, 1, 1, ones(3, 1), 3);
assert(isequal(Y, ones(1, 3)) && info == 3);
[Y, info] = both(repmat({A}, 1, 12), 1, 12, ones(36, 1), 3);
assert(isequal(Y, ones(1, 36)) && isequal(info, 3 * ones(1, 12)));
subnormal();
printf('kemrin_agree: .m code and plug-in agree\n');
end

function [Y, info] = both(blocks, q1, q2, rhs, n)
% The .m code and the plug-in on the same blocks; errors unless they agree
% bit for bit. Y comes back as a row.
XAX1 = cat(3, blocks{:});
CXC2 = reshape(eye(numel(blocks)), numel(blocks), q1, q2);
[Y, info] = kemrin(XAX1, CXC2, rhs);
[Yx, infox] = kemrin_mex(XAX1, CXC2, rhs);
assert(isequal(info, infox), 'n = %d, %d blocks: info of .m and plug-in differ', ...
       n, numel(blocks));
assert(isequal(Y, Yx), 'n = %d, %d blocks: Y of .m and plug-in differ', n, numel(blocks));
Y = Y(:)';
end

function A = deficient(n, t)
% An integer block singular in exact arithmetic, of three kinds in turn: a
% graph Laplacian with integer weights, a product of integer factors of
% lower rank, and a block whose last column is an integer combination of
% the others.
switch mod(t, 3)
    case 0
        W = triu(floor(rand(n) * (2 + mod(t, 9))), 1);
        W = W + W';
        A = diag(sum(W, 2)) - W;
    case 1
        r = 1 + mod(t, n - 1);
        A = round((rand(n, r) - 0.5) * (4 + mod(t, 40))) * round((rand(r, n) - 0.5) * 20);
    otherwise
        A = round((rand(n) - 0.5) * 10);
        A(:, end) = A(:, 1:end - 1) * round((rand(n - 1, 1) - 0.5) * 4);
end
end

function k = first_zero(A)
% The first zero pivot of Octave's own LU with row interchanges, 0 when
% there is none.
[~, U] = lu(A);
k = find(diag(U) == 0, 1);
if isempty(k)
    k = 0;
end
end

function subnormal()
% A subnormal pivot: reference LAPACK divides by it where it is below
% realmin, and so does the .m code; a product with its reciprocal (Inf)
% would give NaN. [1e-310 1; 0 1] \ [1; 1] is [0; 1] exactly, alone, among
% 12 blocks and inside a 10 x 10 block; the plug-in gives whatever its
% LAPACK gives, and is not checked here.
A = [1e-310 1; 0 1];
[Y, info] = kemrin(A, 1, [1; 1]);
assert(isequal(Y, [0; 1]) && info == 0, '2 x 2: %s', mat2str(Y));
[Y, info] = kemrin(A, ones(1, 12), ones(24, 1));
assert(isequal(Y, repmat([0; 1], 12, 1)) && isequal(info, zeros(12, 1)), ...
       '12 blocks: %s', mat2str(Y));
B = blkdiag(eye(3), [1e-310 1; 0 1], eye(5));
[Y, info] = kemrin(B, 1, ones(10, 1));
assert(isequal(Y, [1; 1; 1; 0; 1; ones(5, 1)]) && info == 0, '10 x 10: %s', mat2str(Y));
C = [1e-310 2 0; 0 1 1; 0 0 1];
[Y, info] = kemrin(C, [1 2], [2 2 1 4 4 2]');
assert(isequal(Y, [0; 1; 1; 0; 1; 1]) && isequal(info, [0; 0]), '3 x 3: %s', mat2str(Y));
end

function remove(tmp)
confirm_recursive_rmdir(false, 'local');
rmdir(tmp, 's');
end
