function t = record_check(t, ok, what, why)
% For chainops_test: counts one check; a failure prints its one line.
if ok
    t.passed = t.passed + 1;
else
    t.failed = t.failed + 1;
    fprintf('FAIL: %s: %s\n', what, why);
end
end
