% [threads, vm_kb, loadavg] = bench_status (): this process's thread count
% and address space (VmSize, in kB), from /proc/self/status, and the
% machine's load average over the last minute (/proc/loadavg); NaN where
% they cannot be read.
function [threads, vm_kb, loadavg] = bench_status ()
  threads = NaN;
  vm_kb = NaN;
  s = "";
  try
    s = fileread ("/proc/self/status");
  end_try_catch
  t = regexp (s, 'Threads:\s*(\d+)', "tokens", "once");
  if (! isempty (t))
    threads = str2double (t{1});
  endif
  t = regexp (s, 'VmSize:\s*(\d+)', "tokens", "once");
  if (! isempty (t))
    vm_kb = str2double (t{1});
  endif
  loadavg = NaN;
  try
    loadavg = sscanf (fileread ("/proc/loadavg"), "%f", 1);
  end_try_catch
endfunction
