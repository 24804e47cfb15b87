% Calls tarvel and kemrin inside GNU Octave on small examples and shows
% inputs and results. Run as: octave-cli demo/demo.m (it uses the plug-ins
% in dist/ beside this folder, or the .m code there when none is built).

addpath(fullfile(fileparts(mfilename('fullpath')), '..', 'dist'));
printf('GNU Octave %s\ntarvel runs %s\nkemrin runs %s\n\n', OCTAVE_VERSION, ...
       which('tarvel'), which('kemrin'));

% A 2 x 2 x 2 XAX1, C with n = 3 slices, a basis of rx2 = 2 columns.
XAX1 = reshape([4 1 1 3 1 0 0 2], 2, 2, 2)
C = reshape([1 0 2 1 0 1 1 1 0 2 1 1], 2, 3, 2)
x = reshape([1 0 0 1 1 1 2 0 0 1 1 -1], 2, 3, 2)
printf('>> Y = tarvel(XAX1, C, x)   %% (rx2*rx2) x rc2 = 4 x 2\n');
Y = tarvel(XAX1, C, x)
printf('>> reshape(Y, 2, 2, 2)   %% Y(:, :, c) = sum over i of x_i'' * A_ic * x_i\n');
disp(reshape(Y, 2, 2, 2));
printf('\n');

% Three blocks of size 2; the first weight gives the zero matrix, which is
% exactly singular, so that block keeps its right-hand side.
XAX1 = [2 0; 0 1]
CXC2 = [0 1 3]
rhs = [5; 6; 7; 8; 9; 3]
printf('>> Y = kemrin(XAX1, CXC2, rhs)   %% block 1 is singular\n');
Y = kemrin(XAX1, CXC2, rhs)
printf('>> [Y, info] = kemrin(XAX1, CXC2, rhs)   %% info(j) > 0: block j left unsolved\n');
[Y, info] = kemrin(XAX1, CXC2, rhs)

% A refused call prints its line and returns no output.
printf('>> tarvel(rand(3, 4, 2), C, x)\n');
tarvel(rand(3, 4, 2), C, x);
printf('>> kemrin(XAX1, single(CXC2), rhs)\n');
kemrin(XAX1, single(CXC2), rhs);
