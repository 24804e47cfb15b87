% [threads, vm_kb] = bench_status (): this process's thread count and
% address space (VmSize, in kB), from /proc/self/status; NaN where they
% cannot be read.
function [threads, vm_kb] = bench_status ()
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
endfunction
