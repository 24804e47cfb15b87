function with_nthreads(dist, work)
% Starts a thread test: resets the tally, builds the probe plug-in nthreads
% (tests/octave/nthreads.cpp) into work and puts work and the plug-ins of
% dist on the path.
tally('reset');
if ~exist(work, 'dir')
    mkdir(work);
end
make(work, 'nthreads', 'tests/octave/nthreads.cpp');
addpath(work);
addpath(dist);
end
