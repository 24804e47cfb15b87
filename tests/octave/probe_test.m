function probe_test(root, work)
% Shows that calls from the Octave plug-ins reach a LAPACK with 64-bit
% integers although Octave's process holds one with 32-bit integers under
% the same names. probe.cpp is built twice into work: with the plug-ins'
% own recipe (make.m: static ILP64 OpenBLAS kept local), and, as a
% control, without it, so that its dgesv_ binds to Octave's own LAPACK.
% The control must show the sentinel that a 32-bit LAPACK leaves; else
% this test could not tell the two apart. Exits non-zero on any failure.
tally('reset');
if exist(work, 'dir')
    confirm_recursive_rmdir(false, 'local');
    rmdir(work, 's');
end
mkdir(work);

make(work, 'probe', 'tests/octave/probe.cpp');
[text, status] = mkoctfile('--mex', '-o', fullfile(work, 'probe32.mex'), ...
                           fullfile(root, 'tests', 'octave', 'probe.cpp'));
tally('check', status == 0, ['building the control probe32: ' text]);
addpath(work);
tally('check', strcmp(which('probe'), fullfile(work, 'probe.mex')), ...
      ['probe is ' which('probe')]);

sentinel_half = double(0x5a5a5a5a);
cases = {[0 2 1; 1 1 0; 4 1 3], [1; 2; 3], 'regular 3 x 3'
         magic(6) + diag(1:6), (1:6)', 'regular 6 x 6'
         [1 2 0; 2 4 0; 0 0 5], [1; 1; 1], 'singular, zero pivot 2'
         zeros(4), ones(4, 1), 'zero matrix'};
for k = 1:rows(cases)
    [A, b, label] = cases{k, :};
    n = rows(A);
    [~, U, p] = lu(A, 'vector');
    zp = find(diag(U) == 0, 1);
    if isempty(zp)
        zp = 0;
    end

    [piv, info, y] = probe(A, b);
    tally('check', all(piv(:, 2) == 0) && info(2) == 0, ...
          sprintf('%s: high halves of pivots/INFO not zero: %s / %d', ...
                  label, mat2str(piv(:, 2)'), info(2)));
    tally('check', info(1) == zp, ...
          sprintf('%s: INFO %d, first zero pivot of lu %d', label, info(1), zp));
    % The interchanges as a permutation, against Octave's own lu.
    q = 1:n;
    for i = 1:n
        q([i piv(i, 1)]) = q([piv(i, 1) i]);
    end
    tally('check', isequal(q(:), p(:)), ...
          sprintf('%s: pivots give %s, lu %s', label, mat2str(q), mat2str(p(:)')));
    if zp == 0
        tally('check', norm(y - A \ b) <= 1e-12 * norm(A \ b), ...
              sprintf('%s: solution', label));
    else
        tally('check', isequal(y, b), sprintf('%s: rhs kept', label));
    end

    % The control: Octave's 32-bit LAPACK writes 32-bit pivots and INFO.
    [piv, info, y] = probe32(A, b);
    tally('check', info(2) == sentinel_half && any(piv(:, 2) ~= 0), ...
          sprintf(['%s: the control shows no 32-bit LAPACK (pivot high ' ...
                   'halves %s, INFO high half %d)'], label, ...
                  mat2str(piv(:, 2)'), info(2)));
end

tally('report');
exit(tally('failed') > 0);
end
