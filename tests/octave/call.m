function [msg, Y, got, err] = call(fn, varargin)
% Calls fn on the arguments as Y = fn(...) and captures what it prints.
% got tells whether the call returned an output; err is the host's error
% when it did not (the plug-ins and the .m code raise none themselves).
args = varargin;
lasterr('');
msg = evalc('try, Y = feval(fn, args{:}); catch, end');
err = lasterr();
got = exist('Y', 'var') == 1;
if ~got
    Y = [];
end
end
