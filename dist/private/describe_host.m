function describe_host(folder)
% For chainops_test: prints what is tested, the host, the version of the
% chainops files in folder, the file the host runs for each function and
% the BLAS and LAPACK the host reports.
if exist('OCTAVE_VERSION', 'builtin')
    host = ['GNU Octave ' OCTAVE_VERSION];
else
    host = ['MATLAB ' version];
end
names = functions_of(folder);
fprintf('chainops_test: %s on %s, %s (%s)\n', listed(names), host, computer, mexext);
fprintf('chainops: %s\n', toolbox_version(folder));
for k = 1:numel(names)
    fprintf('%s: %s\n', names{k}, resolved(names{k}));
end
fprintf('BLAS: %s\n', reported('-blas'));
fprintf('LAPACK: %s\n', reported('-lapack'));
end

function names = functions_of(folder)
% The toolbox's functions: the .m files of folder, each a plug-in's help
% and fallback code, but Contents.m and chainops_test.m.
files = dir(fullfile(folder, '*.m'));
names = {};
for k = 1:numel(files)
    name = files(k).name(1:end - 2);
    if ~any(strcmp(name, {'Contents', 'chainops_test'}))
        names{end + 1} = name; %#ok<AGROW>
    end
end
end

function s = listed(names)
% 'a', 'a and b', 'a, b and c'.
s = names{end};
if numel(names) > 1
    s = [sprintf('%s, ', names{1:end - 2}) names{end - 1} ' and ' s];
end
end

function v = toolbox_version(folder)
% The version in the Contents.m of folder, or else that of the installed
% GNU Octave package.
v = 'version unknown';
file = fullfile(folder, 'Contents.m');
if exist(file, 'file')
    m = regexp(fileread(file), '% Version (\S+)', 'tokens', 'once');
    if ~isempty(m)
        v = ['version ' m{1}];
    end
elseif exist('OCTAVE_VERSION', 'builtin')
    p = ver('chainops');
    if numel(p) == 1
        v = ['version ' p.Version ' (Octave package)'];
    end
end
end

function s = resolved(fn)
% The file the host calls for fn and what kind of code it holds.
w = which(fn);
switch exist(fn)
    case 3
        s = [w ' (plug-in)'];
    case 2
        s = [w ' (.m code: no plug-in for this platform was found beside it)'];
    case 0
        s = 'not found on the path';
    otherwise
        s = [w ' (neither a plug-in nor .m code)'];
end
end

function s = reported(what)
try
    s = strtrim(version(what));
catch
    s = 'not reported by this host';
end
if isempty(s)
    s = 'not reported by this host';
end
end
