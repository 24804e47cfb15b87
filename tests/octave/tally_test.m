function tally_test()
% The tally's report fails a driver that ran no check: with no check it
% raises its error, after one check it does not. Exits non-zero on any
% failure.
tally('reset');
try
    evalc('tally(''report'')');
    none = 'no error';
catch err
    none = err.message;
end
one = 'no error';
tally('reset');
tally('check', true, '');
try
    evalc('tally(''report'')');
catch err
    one = err.message;
end
% The checks of this file, counted afresh.
tally('reset');
tally('check', strcmp(none, 'tally: no check ran'), ...
      sprintf('the report with no check raised "%s"', none));
tally('check', strcmp(one, 'no error'), ...
      sprintf('the report after one check raised "%s"', one));
tally('report');
exit(tally('failed') > 0);
end
