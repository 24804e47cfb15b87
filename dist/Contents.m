% chainops: projection and block solve for chained three-way arrays
% Version 1.3.0 04-Jan-2027
%
% Functions
%   tarvel - Project an operator held as chained three-way arrays onto a basis.
%   kemrin - Solve a block-diagonal system assembled from chained three-way arrays.
%
% Each function is a compiled plug-in for MATLAB on 64-bit Linux (.mexa64)
% and Windows (.mexw64), and for GNU Octave (.mex, built when the package is
% installed), with a help file of the same name whose code serves wherever
% no plug-in for the running host is found.
% Type "help tarvel" or "help kemrin" for what they compute and the lines
% they print on a bad argument.
%
% Checking the installation
%   chainops_test - Check tarvel and kemrin on this host against references of its own.
%
% Run chainops_test after installing: it ends with "N passed, M failed".
