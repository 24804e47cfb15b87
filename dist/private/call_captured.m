function [out, got, txt, err] = call_captured(fn, args, nout)
% For chainops_test: calls fn(args{:}) as Y = fn(...) (nout = 1) or
% [Y, info] = fn(...) (nout = 2). txt is what the call printed, got whether it
% gave its outputs, err the host's error when it did not. evalc is handed a
% plain call of guarded, which catches the host's error itself.
out = {[], []};
got = false;
err = '';
txt = evalc('[out, got, err] = guarded(fn, args, nout);');
end

function [out, got, err] = guarded(fn, args, nout)
% fn(args{:}) with nout outputs; never raises: a host's error is returned
% in err, with got false.
y1 = [];
y2 = [];
got = false;
err = '';
try
    if nout == 1
        y1 = feval(fn, args{:});
    else
        [y1, y2] = feval(fn, args{:});
    end
    got = true;
catch
    err = lasterr();
end
out = {y1, y2};
end
