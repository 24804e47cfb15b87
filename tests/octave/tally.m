function out = tally(what, ok, label)
% Counts checks for the test drivers.
%   tally('reset')           starts counting
%   tally('check', ok, label) counts one check; prints label when it fails
%   n = tally('failed')      failures so far
%   tally('report')          prints "N passed, N failed"; an error when no
%                            check ran, so that a driver whose checks were
%                            all skipped fails whatever it does next
persistent passed failed
if isempty(passed)
    passed = 0;
    failed = 0;
end
out = [];
switch what
    case 'reset'
        passed = 0;
        failed = 0;
    case 'check'
        if ok
            passed = passed + 1;
        else
            failed = failed + 1;
            printf('FAIL: %s\n', label);
        end
    case 'failed'
        out = failed;
    case 'report'
        printf('%d passed, %d failed\n', passed, failed);
        if passed + failed == 0
            error('tally: no check ran');
        end
end
end
