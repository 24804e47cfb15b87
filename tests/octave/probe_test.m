function probe_test(root, work)
% Shows that the Octave plug-ins' BLAS integer is Octave's own Fortran
% integer, and that the calls reach Octave's LAPACK with it intact. probe.cpp
% is built into work with the plug-ins' own recipe (make.m): its width must
% be OCTAVE_SIZEOF_F77_INT_TYPE of the octave-config.h that the build read,
% dgesv must write each pivot and INFO as whole values equal to what
% Octave's lu finds, and leave the guard entries after them untouched.
% Exits non-zero on any failure.
tally('reset');
if exist(work, 'dir')
    confirm_recursive_rmdir(false, 'local');
    rmdir(work, 's');
end
mkdir(work);

make(work, 'probe', 'tests/octave/probe.cpp');
addpath(work);
tally('check', strcmp(which('probe'), fullfile(work, 'probe.mex')), ...
      ['probe is ' which('probe')]);

want = 8 * f77_int_bytes();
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

    [piv, info, y, width] = probe(A, b);
    tally('check', width == want, ...
          sprintf('%s: integer of %d bits, Octave''s Fortran integer %d', ...
                  label, width, want));
    tally('check', all(piv(:, 2) == 1) && info(2) == 1, ...
          sprintf('%s: written past the pivots or INFO: guards %s / %d', ...
                  label, mat2str(piv(:, 2)'), info(2)));
    tally('check', info(1) == zp, ...
          sprintf('%s: INFO %d, first zero pivot of lu %d', label, info(1), zp));
    % The interchanges as a permutation, against Octave's own lu.
    q = 1:n;
    ok = all(piv(:, 1) >= 1 & piv(:, 1) <= n);
    for i = 1:n * ok
        q([i piv(i, 1)]) = q([piv(i, 1) i]);
    end
    tally('check', ok && isequal(q(:), p(:)), ...
          sprintf('%s: pivots %s give %s, lu %s', label, mat2str(piv(:, 1)'), ...
                  mat2str(q), mat2str(p(:)')));
    if zp == 0
        tally('check', norm(y - A \ b) <= 1e-12 * norm(A \ b), ...
              sprintf('%s: solution', label));
    else
        tally('check', isequal(y, b), sprintf('%s: rhs kept', label));
    end
end

tally('report');
exit(tally('failed') > 0);
end
