function tmp = use_host(mode, dist, root)
% Puts the implementation under test first on the path and checks that it
% is the one Octave will call.
%   'mex': the plug-ins in dist (with their help files beside them)
%   'm':   the .m code alone: each plug-in's dist/NAME.m, their
%          dist/private helpers and chainops_test.m of the source tree root
%          copied into a fresh temporary folder without plug-ins
% Returns the temporary folder ('' for 'mex'); errors when the wrong
% implementation would run, or the process did not load the BLAS that
% TEST_BLAS names.
check_blas();
tmp = '';
switch mode
    case 'mex'
        addpath(dist);
        ext = '.mex';
        where = dist;
    case 'm'
        tmp = tempname();
        mkdir(tmp);
        for fn = plugin_names()
            copyfile(fullfile(root, 'dist', [fn{1} '.m']), tmp);
        end
        copyfile(fullfile(root, 'dist', 'chainops_test.m'), tmp);
        copyfile(fullfile(root, 'dist', 'private'), fullfile(tmp, 'private'));
        addpath(tmp);
        ext = '.m';
        where = tmp;
    otherwise
        error('use_host: mode is mex or m, not %s', mode);
end
for fn = plugin_names()
    want = fullfile(where, [fn{1} ext]);
    got = which(fn{1});
    if ~strcmp(canonicalize_file_name(got), canonicalize_file_name(want))
        error('use_host: %s would run %s, not %s', fn{1}, got, want);
    end
end
end
