function [kb, varargout] = peak_growth(f, varargin)
% [kb, out...] = peak_growth(f, args...): calls f(args{:}) and returns by
% how many kB this process's peak resident memory rose above what it held
% just before the call, with f's outputs. The peak (VmHWM) is first reset
% to the current size through /proc/self/clear_refs (Linux).
fid = fopen('/proc/self/clear_refs', 'w');
if fid < 0
    error('peak_growth: cannot reset the peak through /proc/self/clear_refs');
end
fprintf(fid, '5');
fclose(fid);
before = status_kb('VmRSS');
varargout = cell(1, max(1, nargout - 1));
[varargout{:}] = f(varargin{:});
kb = status_kb('VmHWM') - before;
end

function kb = status_kb(name)
% One field of /proc/self/status, in kB.
s = fileread('/proc/self/status');
t = regexp(s, [name ':\s*(\d+)'], 'tokens', 'once');
kb = str2double(t{1});
end
