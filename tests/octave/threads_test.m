function threads_test(dist, work)
% The Octave plug-ins and the thread count of the host's BLAS: where that
% BLAS is OpenBLAS, openblas_get_num_threads() must return the same value
% before and after every kind of call (small and large, refused, out of
% memory, each printing its one line and giving no output), and no call
% may add a thread to the process but those of the plug-ins' own pools (at
% most the host's count less one each, started once and kept), since the
% counts a call uses are at most the host's.
% With another BLAS the calls must still give the right results. The threads counted are those the process runs
% once the host's BLAS has run a large product. The large calls' results are checked against
% Octave's own arithmetic. Exits non-zero on any failure.
with_nthreads(dist, work);
host = nthreads();
if host < 0
    printf('the BLAS is not OpenBLAS: only the results are checked\n');
else
    printf('OpenBLAS with %d threads (OPENBLAS_NUM_THREADS "%s")\n', host, ...
           getenv('OPENBLAS_NUM_THREADS'));
end
% Loading, and a product large enough for the host's BLAS to run all its
% threads: building the probe forked the process, after which OpenBLAS
% starts its threads again at its next call that uses them.
evalc('tarvel(); kemrin();');
A = rand(1000);
A = A * A;
base = threads();

big = rand(256, 256, 8) - 0.5;
bigc = rand(8, 2, 8) - 0.5;
bigx = rand(256, 2, 256) - 0.5;
blocks = rand(128, 128, 2) + repmat(128 * eye(128), [1 1 2]);
% Each call with the line it must print ('' for none) and whether it gives
% its output: refused calls, out of memory among them, give none.
calls = {
    'tarvel, small', 'tarvel', {rand(16, 16, 8), rand(8, 4, 8), rand(16, 4, 16)}, '', true
    'tarvel, large', 'tarvel', {big, bigc, bigx}, '', true
    'tarvel, refused', 'tarvel', {rand(2, 3), 1, 1}, 'XAX1 is not square!', false
    'tarvel, out of memory', 'tarvel', {1, zeros(1, 1, 0), ones(1, 1, 2^20)}, ...
        'Out of memory in tarvel!', false
    'kemrin, small', 'kemrin', ...
        {rand(8, 8, 2) + repmat(8 * eye(8), [1 1 2]), rand(2, 16, 16), rand(8, 16, 16)}, '', true
    'kemrin, large', 'kemrin', {blocks, rand(2, 4, 4) + 1, rand(128, 4, 4)}, '', true
    'kemrin, refused', 'kemrin', {rand(2, 2, 2), rand(3, 1), 1}, ...
        'rc1 in XAX1 and C are not consistent!', false
    };
pools = 2 * max(host - 1, 0);
for k = 1:rows(calls)
    [label, fn, args, line, gives] = calls{k, :};
    said = '';
    if ~isempty(line)
        said = sprintf('%s\n', line);
    end
    for twice = 1:2
        [msg, ~, got] = call(fn, args{:});
        tally('check', strcmp(msg, said), ...
              sprintf('%s: printed "%s", not "%s"', label, msg, line));
        tally('check', got == gives, ...
              sprintf('%s: gave an output %d, not %d', label, got, gives));
        tally('check', nthreads() == host, ...
              sprintf('%s: BLAS threads %d after the call, %d before', ...
                      label, nthreads(), host));
        if twice == 1
            first = threads();
        end
        tally('check', threads() <= base + pools && threads() == first, ...
              sprintf('%s: %d threads added to the process', label, ...
                      threads() - base));
    end
end

Y = tarvel(big, bigc, bigx);
R = ref_tarvel(big, bigc, bigx);
tally('check', max(abs(Y(:) - R(:))) <= 1e-12 * max(abs(R(:))), ...
      'large tarvel: result');
c = rand(2, 4, 4) + 1;
r = rand(128, 4, 4);
Y = kemrin(blocks, c, r);
R = ref_kemrin(blocks, c, r);
tally('check', max(abs(Y(:) - R(:))) <= 1e-10 * max(abs(R(:))), ...
      'large kemrin: result');

tally('report');
exit(tally('failed') > 0);
end

function n = threads()
% The threads of this process.
s = fileread('/proc/self/status');
n = str2double(regexp(s, 'Threads:\s*(\d+)', 'tokens', 'once'));
end
