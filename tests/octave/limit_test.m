function limit_test(dist)
% The 32-bit limit of the Octave plug-ins, where Octave's Fortran integer
% is 32 bits wide: tarvel(1, 1, ones(1, 1, 65536)) has only 65536 doubles
% of input, but its result would have 2^32 elements, a count its daxpy
% cannot take. The plug-in refuses it with its size line before anything
% is allocated, and returns nothing; with 64-bit integers the same call
% passes the size checks (and then needs a 32 GB result), so it is refused
% only because of the 32-bit limit. Exits non-zero on any failure.
tally('reset');
addpath(dist);
tally('check', strcmp(which('tarvel'), fullfile(dist, 'tarvel.mex')), ...
      ['tarvel is ' which('tarvel')]);
bits = 8 * f77_int_bytes();
if bits ~= 32
    printf('Octave''s Fortran integer has %d bits: no 32-bit limit here\n', bits);
else
    x = ones(1, 1, 65536);
    said = evalc('tarvel(1, 1, x)');
    tally('check', strcmp(said, sprintf('XAX1, C and x are too large!\n')), ...
          sprintf('tarvel(1, 1, ones(1, 1, 65536)) printed "%s"', said));
    try
        evalc('Y = tarvel(1, 1, x);');
        tally('check', false, 'the refused call returned an output');
    catch err
        tally('check', ~isempty(strfind(err.message, 'undefined')), ...
              ['the refused call raised ' err.message]);
    end
    % The smallest rx2 whose result no longer fits: 46341^2 = 2147488281.
    said = evalc('tarvel(1, 1, ones(1, 1, 46341))');
    tally('check', strcmp(said, sprintf('XAX1, C and x are too large!\n')), ...
          sprintf('rx2 = 46341 printed "%s"', said));
end
tally('report');
exit(tally('failed') > 0);
end
