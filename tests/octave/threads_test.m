function threads_test(dist)
% The threads the Octave plug-ins add to the process, which must be fresh
% (nothing loaded yet) and have OPENBLAS_NUM_THREADS set: none when they
% load, none for kemrin at any size and none for a small tarvel call; a
% large tarvel call adds the workers the environment allows (the count set,
% at most the usable cores and at most eight, less the calling thread),
% once. The large call's result is checked against Octave's own arithmetic.
% Exits non-zero on any failure.
tally('reset');
allowed = str2double(getenv('OPENBLAS_NUM_THREADS'));
if isnan(allowed)
    error('threads_test: run it with OPENBLAS_NUM_THREADS set');
end
allowed = min([allowed, nproc('current'), 8]);
addpath(dist);
base = threads();

evalc('tarvel()');
evalc('kemrin()');
tally('check', threads() == base, ...
      sprintf('loading added %d threads', threads() - base));

% kemrin: small blocks, and blocks large enough for a threaded BLAS to
% split the factorisations.
for r = [8 128]
    XAX1 = rand(r, r, 2) + repmat(r * eye(r), [1 1 2]);
    kemrin(XAX1, rand(2, 16, 16) + 1, rand(r, 16, 16));
    tally('check', threads() == base, ...
          sprintf('kemrin rx1=%d added %d threads', r, threads() - base));
end

% tarvel below the threshold (0.7 Mflop), then far above it (1.1 Gflop).
tarvel(rand(16, 16, 8), rand(8, 4, 8), rand(16, 4, 16));
tally('check', threads() == base, ...
      sprintf('small tarvel added %d threads', threads() - base));
XAX1 = rand(256, 256, 8) - 0.5;
C = rand(8, 2, 8) - 0.5;
x = rand(256, 2, 256) - 0.5;
for k = 1:2
    Y = tarvel(XAX1, C, x);
    tally('check', threads() - base == allowed - 1, ...
          sprintf('large tarvel, call %d: %d threads added, %d allowed', ...
                  k, threads() - base, allowed - 1));
end
R = ref_tarvel(XAX1, C, x);
tally('check', max(abs(Y(:) - R(:))) <= 1e-12 * max(abs(R(:))), ...
      'large tarvel: result');

tally('report');
exit(tally('failed') > 0);
end

function n = threads()
% The threads of this process.
s = fileread('/proc/self/status');
n = str2double(regexp(s, 'Threads:\s*(\d+)', 'tokens', 'once'));
end
