function check_blas()
% When TEST_BLAS names the BLAS a test run is meant to use ('openblas',
% 'openmp' for OpenBLAS's OpenMP build, 'reference' or 'blis'), checks
% from /proc/self/maps that this process really loaded it (and the LAPACK
% that goes with it), and errors if not. Prints what it found. Does nothing when TEST_BLAS is unset.
want = getenv('TEST_BLAS');
if isempty(want)
    return
end
maps = fileread('/proc/self/maps');
libs = unique(regexp(maps, '/\S*(blas|lapack|blis)\S*', 'match'));
printf('BLAS and LAPACK loaded: %s\n', strjoin(libs, ' '));
has = @(p) any(~cellfun(@isempty, regexp(libs, p)));
switch want
    case 'openblas'
        ok = has('/libopenblas[^/]*\.so') && ~has('blis') && ~has('openmp');
    case 'openmp'
        ok = has('/openblas-openmp/libopenblas[^/]*\.so') && ~has('blis');
    case 'reference'
        ok = has('/blas/libblas\.so\.3') && has('/lapack/liblapack\.so\.3') && ...
             ~has('openblas') && ~has('blis');
    case 'blis'
        ok = (has('/blis[^/]*/libblas\.so') || has('/libblis[^/]*\.so')) && ...
             has('/lapack/liblapack\.so\.3') && ...
             ~has('openblas');
    otherwise
        error('check_blas: TEST_BLAS is openblas, openmp, reference or blis, not %s', want);
end
if ~ok
    error('check_blas: TEST_BLAS=%s, but the process loaded %s', want, ...
          strjoin(libs, ' '));
end
end
