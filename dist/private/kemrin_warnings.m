function restore = kemrin_warnings(first)
% For kemrin's solves: sets the host's warning about an exactly singular
% matrix to first ('error' or 'off') and the one about a nearly singular
% matrix off, for as long as the caller holds restore, which sets both back
% as they were when it is cleared, however the caller ends, and lastwarn
% too: MATLAB and Octave 11 record a warning there even when it is off.
% MATLAB's warning documents no 'error' state; its singular solve gives Inf
% or NaN, which the caller catches as well, so there the warning is just
% off.
[msg, id] = lastwarn();
if exist('OCTAVE_VERSION', 'builtin')
    ids = {'Octave:singular-matrix', 'Octave:nearly-singular-matrix'};
else
    ids = {'MATLAB:singularMatrix', 'MATLAB:nearlySingularMatrix'};
    first = 'off';
end
state = [warning('query', ids{1}), warning('query', ids{2})];
restore = onCleanup(@() restore_warnings(state, msg, id));
warning(first, ids{1});
warning('off', ids{2});
end

function restore_warnings(state, msg, id)
warning(state);
lastwarn(msg, id);
end
