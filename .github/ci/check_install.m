function check_install(folder, ext)
%CHECK_INSTALL  The check each CI job ends with: the toolbox's functions
%   (its .m files in folder, function_names) resolve to the files NAME.EXT
%   of folder (ext is 'mex', 'mexa64', 'mexw64', another
%   mexext or 'm'), chainops_test, whose whole output goes into the log,
%   passes, and in MATLAB the argument hints of folder pass MATLAB's own
%   check (check_signatures). Raises an error otherwise, which fails the job.
folder = absolute_path(folder);
for f = function_names(folder)
    got = which(f{1});
    want = fullfile(folder, [f{1} '.' ext]);
    fprintf('which %s: %s\n', f{1}, got);
    if ~same_path(absolute_path(got), want)
        error('check_install: %s resolves to %s, not %s', f{1}, got, want);
    end
end
ok = chainops_test();
if ~isequal(ok, true)
    error('check_install: chainops_test failed');
end
if ~exist('OCTAVE_VERSION', 'builtin')
    check_signatures(folder);
end
end

function s = same_path(a, b)
% Windows' file names do not tell case apart.
if ispc
    s = strcmpi(a, b);
else
    s = strcmp(a, b);
end
end
