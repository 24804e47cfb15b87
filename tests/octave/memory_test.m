function memory_test(mode, dist, root)
% The working memory of one call, measured from this process: how far its
% peak resident memory rises during the call (peak_growth). It must stay
% within four times the bytes of the operands and the result, or 24 MB
% where that is more (the chunks the .m code works in, a few MB each).
% mode as in use_host: 'mex' the plug-ins in dist, 'm' the .m code alone.
% Errors when a call goes past its bound.
tmp = use_host(mode, dist, root);
rand('state', 17);
% Each function once on small operands first, so that loading it is not
% counted.
tarvel(rand(2), 1, rand(2, 1));
kemrin(eye(2), 1, [1; 2]);
% A shape of each way that could hold a product of all slices or of all
% blocks at once: tarvel slice by slice, kemrin block by block (60 x 60),
% and kemrin all blocks at once (8 x 8).
t = {'tarvel', 'rx = 60, rc1 = 32, n = 100', ...
     {rand(60, 60, 32), rand(32, 100, 4), rand(60, 100, 60)}
     'kemrin', 'rx1 = 60, 3600 blocks', ...
     {rand(60, 60, 2) + repmat(60 * eye(60), [1 1 2]), rand(2, 60, 60), rand(60, 60, 60)}
     'kemrin', 'rx1 = 8, 90000 blocks', ...
     {rand(8, 8, 2) + repmat(8 * eye(8), [1 1 2]), rand(2, 300, 300), rand(8, 300, 300)}};
failed = 0;
for k = 1:rows(t)
    [fn, label, v] = t{k, :};
    [kb, Y] = peak_growth(str2func(fn), v{:});
    io = 8 * (sum(cellfun(@numel, v)) + numel(Y));
    bound = max(4 * io, 24 * 2^20);
    ok = kb * 1024 <= bound;
    printf('%s, %s: peak rose %.1f MB, operands and result %.1f MB, bound %.1f MB: %s\n', ...
           fn, label, kb / 1024, io / 2^20, bound / 2^20, verdict(ok));
    failed = failed + ~ok;
end
if ~isempty(tmp)
    confirm_recursive_rmdir(false, 'local');
    rmdir(tmp, 's');
end
if failed
    error('memory_test: %d call(s) past the bound', failed);
end
end

function s = verdict(ok)
s = 'ok';
if ~ok
    s = 'PAST THE BOUND';
end
end
