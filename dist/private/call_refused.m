function t = call_refused(t, fn, label, make, msg, nout)
% For chainops_test: a call that must print msg and a newline, and give no
% output.
what = sprintf('%s refusing %s, %d output(s)', fn, label, nout);
try
    args = fresh_copy(make());
catch
    % Operands of huge extents that this host cannot make.
    fprintf('note: %s skipped: this host cannot make the operands\n', what);
    return
end
[~, got, txt] = call_captured(fn, args, nout);
t = record_check(t, strcmp(txt, sprintf('%s\n', msg)), what, ...
           sprintf('printed "%s", not "%s"', one_line(txt), msg));
t = record_check(t, ~got, what, 'gave an output');
t = record_check(t, isequal(args, fresh_copy(make())), what, 'changed its inputs');
end
