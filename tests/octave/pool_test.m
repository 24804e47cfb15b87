function pool_test(dist, work)
% The Octave plug-ins' own threads (kemrin's runs of blocks, tarvel's
% slices) in one Octave process:
% - kemrin gives the serial solve's bits (Y and info), with exactly
%   singular blocks among the others, and tarvel those of one BLAS thread
%   where its slices run on threads, otherwise the same within rounding.
%   The serial run is the same process with the BLAS's count set to one
%   (nthreads(1)), where the plug-ins run on the calling thread alone.
% - The threads added are at most the host's count less one for each
%   plug-in (each has its pool), come once (the pool is kept) and block
%   SIGINT, so that Ctrl-C reaches Octave.
% - A hundred rounds of threaded calls and clear kemrin / clear tarvel,
%   clear mex, clear all and clear functions neither crash nor hang, and
%   clearing joins the threads.
% - system() works after threaded calls, and Octave exits with status 0
%   right after one.
% With an OpenMP build of OpenBLAS, or a BLAS other than OpenBLAS, the
% calls stay on the calling thread: no thread is added.
% Exits non-zero on any failure.
with_nthreads(dist, work);
[host, kind] = nthreads();
printf('BLAS threads %d, openblas_get_parallel %d\n', host, kind);
own = host > 1 && kind == 1;

% Loaded, and the BLAS's own threads started.
evalc('tarvel(); kemrin();');
A = rand(500);
A = A * A;
before = tasks();
big = cases_big();

% Clearing the plug-ins between threaded calls, a hundred rounds, first:
% clear all and clear functions also clear tally's counts.
clears = {'clear kemrin tarvel', 'clear mex', 'clear all', 'clear functions'};
bad = 0;
for round = 1:100
    Y = kemrin(big{:});
    Z = tarvel(rand(64, 64, 8), rand(8, 4, 8), rand(64, 4, 64));
    bad = bad + any(~isfinite(Y(:))) + any(~isfinite(Z(:)));
    evalin('base', clears{mod(round, numel(clears)) + 1});
end
% Octave unloads a .mex file (and its plug-in joins its threads) on clear
% NAME; clear mex leaves it loaded.
evalin('base', 'clear kemrin tarvel');
left = setdiff(tasks(), before);

tally('check', bad == 0, 'calls between the clears went wrong');
tally('check', isempty(left), ...
      sprintf('%d of the plug-ins'' threads left after clearing them', ...
              numel(left)));

cases = kemrin_cases();
for k = 1:rows(cases)
    [label, X, C, R] = cases{k, :};
    nthreads(1);
    [Y1, I1] = kemrin(X, C, R);
    nthreads(host);
    [Y, I] = kemrin(X, C, R);
    tally('check', isequal(size(Y), size(Y1)) && all(same(Y, Y1)) && ...
          isequal(I, I1), sprintf('kemrin %s: not the serial bits', label));
    tally('check', any(I(:) ~= 0), ...
          sprintf('kemrin %s: no singular block', label));
end

cases = tarvel_cases();
for k = 1:rows(cases)
    [label, bits, X, C, x] = cases{k, :};
    nthreads(1);
    Y1 = tarvel(X, C, x);
    nthreads(host);
    Y = tarvel(X, C, x);
    if bits && own
        tally('check', all(same(Y, Y1)), ...
              sprintf('tarvel %s: not the bits of one BLAS thread', label));
    else
        tally('check', max(abs(Y(:) - Y1(:))) <= 1e-13 * max(abs(Y1(:))), ...
              sprintf('tarvel %s: off by more than rounding', label));
    end
end

% The threads the calls added: the two plug-ins' own, at most host - 1 each,
% each with SIGINT blocked; none where the calls stay on the calling
% thread.
added = setdiff(tasks(), before);
if own
    tally('check', numel(added) >= 1 && numel(added) <= 2 * (host - 1), ...
          sprintf('%d threads added, host count %d', numel(added), host));
else
    tally('check', isempty(added), ...
          sprintf('%d threads added on a BLAS the pool does not serve', ...
                  numel(added)));
end
for t = added
    tally('check', blocks_sigint(t), sprintf('thread %d takes SIGINT', t));
end
% Kept: the same calls again add none.
kemrin(big{:});
tally('check', isempty(setdiff(tasks(), [before added])), ...
      'a second round of calls added threads');

% system() after threaded calls.
kemrin(big{:});
[status, out] = system('echo ok');
tally('check', status == 0 && strcmp(strtrim(out), 'ok'), ...
      sprintf('system() after threaded calls: %d, "%s"', status, out));

tally('report');
failed = tally('failed');
% The last thing before exit is a threaded call.
kemrin(big{:});
exit(failed > 0);
end

function c = cases_big()
% A kemrin call large enough to run on the pool: rx1 = 64, 64 blocks.
X = rand(64, 64, 4) + repmat(64 * eye(64), [1 1 4]);
c = {X, rand(4, 8, 8) + 0.5, rand(64, 8, 8)};
end

function c = kemrin_cases()
% Shapes on either side of the rule, each with blocks whose weights are
% all zero (exactly singular, left unsolved) among regular ones.
shapes = [128 8 16 16; 128 8 4 4; 64 8 16 16; 32 8 16 16; 24 8 32 32; ...
          16 8 16 16; 8 8 64 64; 2 8 16 16; 33 3 7 5];
c = cell(rows(shapes), 4);
for k = 1:rows(shapes)
    s = num2cell(shapes(k, :));
    [rx1, rc1, q1, q2] = s{:};
    X = rand(rx1, rx1, rc1) + repmat(rx1 * eye(rx1), [1 1 rc1]);
    C = rand(rc1, q1, q2) + 0.1;
    C(:, 1:7:end) = 0;
    c(k, :) = {sprintf('rx1 = %d, rc1 = %d, %d x %d blocks', ...
                       rx1, rc1, q1, q2), ...
               X, C, rand(rx1, q1, q2) - 0.5};
end
end

function c = tarvel_cases()
% Shapes of each path; bits says where the slices always run on threads
% (a host count of two or more on OpenBLAS's own threads).
shapes = [32 8 4 8 32 1; 64 8 4 8 64 0; 128 8 4 8 128 0; 64 8 16 8 64 0; ...
          128 8 2 8 128 0; 16 8 4 8 16 0; 200 4 1 4 200 0; 40 3 9 2 17 1];
c = cell(rows(shapes), 5);
for k = 1:rows(shapes)
    s = num2cell(shapes(k, :));
    [rx1, rc1, n, rc2, rx2, bits] = s{:};
    c(k, :) = {sprintf('rx1 = %d, rc1 = %d, n = %d, rc2 = %d, rx2 = %d', ...
                       rx1, rc1, n, rc2, rx2), bits, ...
               rand(rx1, rx1, rc1) - 0.5, rand(rc1, n, rc2) - 0.5, ...
               rand(rx1, n, rx2) - 0.5};
end
end

function s = same(a, b)
% Element by element, the same bits.
s = typecast(a(:), 'uint64') == typecast(b(:), 'uint64');
end

function t = tasks()
% The thread ids of this process.
d = dir('/proc/self/task');
t = sort(str2double({d(~ismember({d.name}, {'.', '..'})).name}));
end

function b = blocks_sigint(tid)
% True when thread tid of this process has SIGINT (2) blocked.
s = fileread(sprintf('/proc/self/task/%d/status', tid));
m = regexp(s, 'SigBlk:\s*([0-9a-f]+)', 'tokens', 'once');
b = ~isempty(m) && bitand(hex2dec(m{1}(end)), 2) ~= 0;
end
