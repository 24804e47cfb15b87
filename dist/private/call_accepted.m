function [t, out] = call_accepted(t, fn, what, make, nout)
% For chainops_test: a call that must print nothing, give its nout outputs
% and leave its inputs unchanged. out is {} when it gave none.
args = fresh_copy(make());
[out, got, txt, err] = call_captured(fn, args, nout);
if ~got
    t = record_check(t, false, what, ...
                     sprintf('%d output(s) asked for: gave none (%s), printed "%s"', ...
                             nout, err, one_line(txt)));
    out = {};
    return
end
out = out(1:nout);
t = record_check(t, isempty(txt), what, sprintf('printed "%s"', one_line(txt)));
t = record_check(t, isequal(args, fresh_copy(make())), what, 'changed its inputs');
end
