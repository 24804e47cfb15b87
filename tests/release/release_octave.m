function release_octave(step, varargin)
% The release seen from GNU Octave, one step per Octave process:
%
%   release_octave('zip', folder, version)
%       the unpacked MATLAB folder: its .m code runs (Octave loads no
%       .mexa64), and passes the test files, its built-in tests and its
%       chainops_test
%   release_octave('install', tarball, tmp, want, version)
%       pkg install into tmp alone; want is 'mex' (the plug-ins are built)
%       or 'm' (nothing could be compiled: the .m code alone, and one line
%       says so)
%   release_octave('use', tmp, want, version)
%       pkg load: the functions resolve to the package's plug-ins (or
%       its .m files), their help texts show, the version is the
%       release's; the test files, the built-in tests, pkg test and the
%       package's chainops_test pass
%   release_octave('uninstall', tmp)
%       pkg uninstall leaves nothing behind
%
% pkg keeps the installed packages in two lists and two prefixes: all four
% point into tmp, with the architecture-dependent prefix apart from the
% other, as in a global install, so that nothing of this machine's Octave
% changes. Prints "N passed, N failed" and exits 1 on a failure.
here = fileparts(mfilename('fullpath'));
addpath(fullfile(here, '..', 'octave'), fullfile(here, '..', 'shared'));
check_blas();
tally('reset');
switch step
    case 'zip'
        zip_step(varargin{:});
    case 'install'
        install_step(varargin{:});
    case 'use'
        use_step(varargin{:});
    case 'uninstall'
        uninstall_step(varargin{:});
    otherwise
        error('release_octave: no step %s', step);
end
tally('report');
exit(tally('failed') > 0);
end

function zip_step(folder, version)
addpath(folder);
resolve(folder, '.m');
c = fileread(fullfile(folder, 'Contents.m'));
tally('check', ~isempty(strfind(c, ['% Version ' version ' '])), ...
      'Contents.m does not give the version');
run_tests(folder);
users_check(folder, '.m');
end

function install_step(tarball, tmp, want, version)
private_pkg(tmp);
out = evalc('pkg(''install'', ''-local'', tarball)');
printf('%s', out);
lines = strsplit(strtrim(out), "\n");
said = lines(strncmp(lines, ['chainops ' version ':'], numel(version) + 10));
if strcmp(want, 'mex')
    tally('check', isempty(said), 'the install said it built no plug-ins');
else
    tally('check', numel(said) == 1 && ~isempty(strfind(said{1}, 'installed without plug-ins')), ...
          'the install without plug-ins did not say so in one line');
    % The line says what to install and how to see why, and names no
    % file: the build folder it would name is gone once pkg is done.
    for w = {'install octave-dev and a C++ compiler', 'own MinGW', ...
             ['pkg install -verbose chainops-' version '.tar.gz']}
        tally('check', numel(said) == 1 && ~isempty(strfind(said{1}, w{1})), ...
              ['the line does not say "' w{1} '"']);
    end
    tally('check', numel(said) == 1 && isempty(strfind(said{1}, '/')) && ...
          isempty(strfind(said{1}, '\')), 'the line names a path');
end
l = pkg('list');
tally('check', numel(l) == 1 && strcmp(l{1}.name, 'chainops') && ...
      strcmp(l{1}.version, version), 'pkg list does not hold chainops alone at the version');
if isempty(l)
    return
end
d = l{1}.dir;
tally('check', strncmp(d, tmp, numel(tmp)), sprintf('installed into %s', d));
have = @(f) exist(fullfile(d, f), 'file') ~= 0;
% Every helper of the source tree's dist/private, which the .m code and
% chainops_test call.
helpers = dir(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'dist', 'private', '*.m'));
helpers = strcat('private/', {helpers.name});
tally('check', numel(helpers) > 1, 'no dist/private/*.m found in the source tree');
for f = [strcat(plugin_names(), '.m'), {'chainops_test.m', 'resources/functionSignatures.json'}, helpers]
    tally('check', have(f{1}), ['not installed: ' f{1}]);
end
for f = strcat(plugin_names(), '.mex')
    tally('check', have(f{1}) == strcmp(want, 'mex'), ...
          sprintf('%s %s installed', f{1}, merge(have(f{1}), 'is', 'is not')));
end
tally('check', ~have('make.m') && ~have('build_mex.m'), 'the build scripts were installed');
% The architecture-dependent folder exists, empty (pkg test reads it).
a = l{1}.archprefix;
tally('check', exist(a, 'dir') && numel(dir(a)) == 2, ...
      sprintf('%s is missing or not empty', a));
end

function use_step(tmp, want, version)
private_pkg(tmp);
pkg('load', 'chainops');
l = pkg('list');
d = l{1}.dir;
if strcmp(want, 'mex')
    resolve(d, '.mex');
else
    resolve(d, '.m');
end
for fn = plugin_names()
    h = evalc(['help ' fn{1}]);
    tally('check', ~isempty(strfind(h, [upper(fn{1}) '  '])), ['help ' fn{1} ' shows no help text']);
end
v = ver('chainops');
tally('check', numel(v) == 1 && strcmp(v.Version, version), 'ver does not give the version');
blocks = run_tests(d);
if strcmp(want, 'mex')
    users_check(d, '.mex');
    reload_rounds(d);
else
    users_check(d, '.m');
end

% pkg test runs the built-in tests of the installed files; it writes
% fntests.log into the current folder.
here = pwd;
cd(tmp);
out = evalc('pkg(''test'', ''chainops'')');
cd(here);
p = regexp(out, 'PASS\s+(\d+)', 'tokens', 'once');
f = regexp(out, 'FAIL\s+(\d+)', 'tokens', 'once');
ok = ~isempty(p) && ~isempty(f) && str2double(p{1}) == blocks && str2double(f{1}) == 0;
tally('check', ok, sprintf('pkg test chainops did not pass the %d built-in tests:\n%s', blocks, out));
end

function reload_rounds(d)
% pkg unload, then pkg load, between calls large enough to run on the
% plug-ins' threads, twenty rounds: no crash, no hang, the right results,
% and the plug-ins found again after each load.
X = rand(64, 64, 4) + repmat(64 * eye(64), [1 1 4]);
C = rand(4, 8, 8) + 0.5;
R = rand(64, 8, 8);
Y0 = kemrin(X, C, R);
bad = 0;
for round = 1:20
    Y = kemrin(X, C, R);
    Z = tarvel(rand(64, 64, 8), rand(8, 4, 8), rand(64, 4, 64));
    bad = bad + ~isequal(Y, Y0) + any(~isfinite(Z(:)));
    pkg('unload', 'chainops');
    bad = bad + (exist('kemrin') ~= 0);
    pkg('load', 'chainops');
    bad = bad + ~strcmp(canonicalize_file_name(which('kemrin')), ...
                        canonicalize_file_name(fullfile(d, 'kemrin.mex')));
end
tally('check', bad == 0, 'pkg unload and pkg load between threaded calls went wrong');
end

function uninstall_step(tmp)
private_pkg(tmp);
l = pkg('list');
pkg('uninstall', '-local', 'chainops');
tally('check', isempty(pkg('list')), 'chainops is still listed');
if ~isempty(l)
    tally('check', ~exist(l{1}.dir, 'dir'), ['left behind: ' l{1}.dir]);
    tally('check', ~exist(l{1}.archprefix, 'dir'), ['left behind: ' l{1}.archprefix]);
end
end

function users_check(folder, ext)
% chainops_test as a user runs it after installing: the folder's own, it
% names the folder's files as what the host runs, and passes.
file = fullfile(folder, 'chainops_test.m');
tally('check', strcmp(canonicalize_file_name(which('chainops_test')), canonicalize_file_name(file)), ...
      sprintf('chainops_test is %s, not %s', which('chainops_test'), file));
ok = [];
text = evalc('ok = chainops_test();');
printf('%s', text);
tally('check', isequal(ok, true), 'chainops_test did not pass');
lines = strsplit(strtrim(text), "\n");
tally('check', ~isempty(regexp(lines{end}, '^[1-9]\d* passed, 0 failed$', 'once')), ...
      ['chainops_test ended with: ' lines{end}]);
kind = merge(strcmp(ext, '.mex'), 'plug-in', '.m code');
for fn = plugin_names()
    m = regexp(text, ['^' fn{1} ': (\S+) \(([^:)]*)'], 'tokens', 'once', 'lineanchors');
    want = fullfile(folder, [fn{1} ext]);
    tally('check', numel(m) == 2 && strcmp(canonicalize_file_name(m{1}), ...
                                           canonicalize_file_name(want)) && strcmp(m{2}, kind), ...
          sprintf('chainops_test does not name %s as the %s it runs', want, kind));
end
end

function private_pkg(tmp)
% Every place pkg reads or writes, inside tmp.
if ~exist(tmp, 'dir')
    mkdir(tmp);
end
pkg('prefix', fullfile(tmp, 'share'), fullfile(tmp, 'arch'));
pkg('local_list', fullfile(tmp, 'local_list'));
pkg('global_list', fullfile(tmp, 'global_list'));
end

function resolve(folder, ext)
% Each plug-in's function is the file of that folder with that extension.
for fn = plugin_names()
    want = canonicalize_file_name(fullfile(folder, [fn{1} ext]));
    got = canonicalize_file_name(which(fn{1}));
    tally('check', ~isempty(want) && strcmp(got, want), ...
          sprintf('%s is %s, not %s', fn{1}, which(fn{1}), fullfile(folder, [fn{1} ext])));
end
end

function blocks = run_tests(folder)
% The test files of tests/octave and the built-in tests of the .m files in
% folder, against whatever the functions resolve to. Returns the number of
% built-in tests, counted in the files.
for f = [strcat(plugin_names(), '_tests'), {'refusal_tests'}]
    [n, m] = test(f{1}, 'quiet', stdout);
    tally('check', m > 0 && n == m, sprintf('%s: %d of %d passed', f{1}, n, m));
end
blocks = 0;
for fn = plugin_names()
    file = fullfile(folder, [fn{1} '.m']);
    tally('check', strcmp(canonicalize_file_name(file_in_loadpath([fn{1} '.m'])), ...
                          canonicalize_file_name(file)), ['test ' fn{1} ' would not read ' file]);
    k = numel(regexp(fileread(file), '^%!(test|assert|error|fail|warning)\>', 'lineanchors'));
    [n, m] = test(fn{1}, 'quiet', stdout);
    tally('check', n == m && m == k, sprintf('test %s: %d of %d passed, %d in the file', fn{1}, n, m, k));
    if k == 0
        printf('note: %s has no built-in tests\n', file);
    end
    blocks = blocks + k;
end
end
