function run_tests(mode, dist, root)
% Runs the Octave test files against the plug-ins in dist (mode 'mex') or
% against the .m code alone (mode 'm'), prints "N passed, N failed" and
% exits with status 1 if any test failed.
tmp = use_host(mode, dist, root);
printf('tarvel: %s\nkemrin: %s\n', which('tarvel'), which('kemrin'));
passed = 0;
total = 0;
files = {'tarvel_tests', 'kemrin_tests', 'refusal_tests', 'kemrin_info_tests'};
for f = files
    [n, m] = test(f{1}, 'quiet', stdout);
    passed = passed + n;
    total = total + m;
end
if ~isempty(tmp)
    confirm_recursive_rmdir(false, 'local');
    rmdir(tmp, 's');
end
printf('%d passed, %d failed\n', passed, total - passed);
exit(total == 0 || passed < total);
end
