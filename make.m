function make(outdir, name, varargin)
%MAKE  Build the toolbox's plug-ins for the running host.
%
%   make               builds every plug-in of mex/sources.txt into the
%                      dist folder beside this file, where each one's help
%                      file NAME.m is
%   make(outdir)       builds them into outdir and copies the help files
%                      with Contents.m and chainops_test.m there
%   make(outdir, name, src, ...)
%                      builds the one plug-in name from the given sources
%                      (paths relative to this folder, written as in the
%                      list) with the same recipe
%   make(outdir, name, src, ..., '-nothreads')
%                      the same without the plug-in's control of the BLAS
%                      threads (BLAS_THREADS): it runs on whatever thread
%                      count the BLAS has, for measuring those counts
%
%   mex/sources.txt lists the plug-ins, their sources and the host
%   libraries they link.
%
%   GNU Octave: builds NAME.mex with mkoctfile --mex against
%   the BLAS and LAPACK that Octave itself uses, linked with the flags
%   mkoctfile reports for them (BLAS_LIBS, LAPACK_LIBS, FLIBS). Their
%   integer is Octave's Fortran integer, as octave-config.h gives it (32
%   bits on most builds): a call whose counts do not fit in it is refused.
%   Only mexFunction is exported, with the markers mkoctfile --mex links in
%   for Octave's loader (Octave 10 and later refuse a .mex without them),
%   and the plug-ins are stripped. The sources marked octave: in the list
%   are built in too: transposing copies in cache-sized chunks, with the
%   same bits as the dcopy calls that the MATLAB builds make, and the
%   threads the plug-ins run their parts on.
%
%   MATLAB on 64-bit Linux, Windows and macOS: builds with mex, the 64-bit
%   array API and the host's own ILP64 libraries that the list names for
%   each plug-in (-lmwblas, -lmwlapack);
%   the file extension is mexext (mexa64, mexw64, mexmaca64, mexmaci64).
%   On macOS the routines are bound by the names with a trailing
%   underscore, as on Linux, and Apple's linker is told to export
%   mexFunction, as the Octave build there does. The three size functions
%   are bound by their _730 names on macOS and Windows, by their plain
%   names at version v7.3 on Linux. The macOS builds have not run yet: the
%   hosted workflow (.github/workflows/ci.yml) is written to build and test
%   them, and has not run either. The release ships no macOS plug-ins, and
%   the .m code in dist serves there without them. On any other platform
%   make refuses: the plug-ins' binding of the host's 64-bit interface is
%   known only for these.
%
%   The hosts and releases each build is tested on are listed in
%   docs/hosts.md.

root = fileparts(mfilename('fullpath'));
octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if ~octave && ~any(strcmp(mexext, {'mexa64', 'mexw64', 'mexmaca64', 'mexmaci64'}))
    error('make: no plug-in build for %s; the .m code in dist serves here', ...
          mexext);
end
if nargin < 1 || isempty(outdir)
    outdir = fullfile(root, 'dist');
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end

if nargin >= 2
    bare = strcmp(varargin, '-nothreads');
    build(root, outdir, name, varargin(~bare), octave, ~any(bare));
    return
end
plugins = read_sources(fullfile(root, 'mex', 'sources.txt'));
for k = 1:size(plugins, 1)
    build(root, outdir, plugins{k, 1}, plugins{k, 2}, octave, true);
end

% The help files, the fallback code for hosts without a plug-in, the
% toolbox listing and the users' check chainops_test, so that outdir is a
% folder to put on the path as it is.
if ~strcmp(canonical(outdir), canonical(fullfile(root, 'dist')))
    for k = 1:size(plugins, 1)
        copyfile(fullfile(root, 'dist', [plugins{k, 1} '.m']), outdir);
    end
    copyfile(fullfile(root, 'dist', 'Contents.m'), outdir);
    copyfile(fullfile(root, 'dist', 'chainops_test.m'), outdir);
    % The contents of private/, so that a second run copies them over the
    % first run's instead of into a private/private of their own.
    if ~exist(fullfile(outdir, 'private'), 'dir')
        mkdir(fullfile(outdir, 'private'));
    end
    copyfile(fullfile(root, 'dist', 'private', '*'), fullfile(outdir, 'private'));
end
end

function plugins = read_sources(file)
% The plug-ins of the list, one row each: its name and its sources with
% its host libraries (-lNAME). A source marked octave: is the Octave
% build's alone; MATLAB's plug-ins are built without it.
text = fileread(file);
lines = regexp(text, '[^\r\n]+', 'match');
plugins = cell(0, 2);
for k = 1:numel(lines)
    words = regexp(lines{k}, '\S+', 'match');
    if ~isempty(words) && words{1}(1) ~= '#'
        plugins(end + 1, :) = {words{1}, words(2:end)}; %#ok<AGROW>
    end
end
end

function build(root, outdir, name, words, octave, own_threads)
% words: the plug-in's sources (paths relative to root, octave: for the
% Octave build's alone) and its host libraries, -lNAME, which the MATLAB
% build links; the Octave build links Octave's BLAS and LAPACK instead.
libs = words(strncmp(words, '-l', 2));
sources = words(~strncmp(words, '-l', 2));
mark = strncmp(sources, 'octave:', 7);
if octave
    sources(mark) = cellfun(@(s) s(8:end), sources(mark), 'UniformOutput', false);
else
    sources = sources(~mark);
end
src = cellfun(@(s) fullfile(root, s), sources, 'UniformOutput', false);
if octave
    out = fullfile(outdir, [name '.mex']);
    control = {};
    if own_threads
        control = threads();
    end
    args = [{'--mex', '-Wall', '-Wextra', '-s', '-DOCTAVE_MEX'}, ...
            control, exports(root), {'-o', out}, src, host_libs()];
    [text, status] = mkoctfile(args{:});
    if ~isempty(text)
        fprintf('%s', text);
    end
    if status ~= 0
        error('make:build', 'make: building %s failed%s', out, ...
              first_line(text));
    end
    fprintf('built %s\n', out);
else
    % The sources are plain C++11, which every compiler mex uses takes
    % with its default settings. mex links with its own export list; on
    % macOS Apple's linker, which reads no GNU ld version script such as
    % mex/mex.map, is also told to export mexFunction by name, as the
    % Octave build there is. Linux and Windows keep mex's defaults, so
    % that their plug-ins are built as before.
    mex_exports = {};
    if ismac
        mex_exports = {'LDFLAGS=$LDFLAGS -Wl,-exported_symbol,_mexFunction'};
    end
    mex('-largeArrayDims', '-outdir', outdir, '-output', name, src{:}, ...
        mex_exports{:}, libs{:});
    fprintf('built %s\n', fullfile(outdir, [name '.' mexext]));
end
end

function s = first_line(text)
% The first line that the failed build printed, as ': line', or nothing.
line = regexp(text, '[^\r\n]*\S[^\r\n]*', 'match', 'once');
s = '';
if ~isempty(line)
    s = [': ' strtrim(line)];
end
end

function f = threads()
% The plug-ins set the BLAS thread count where they can find OpenBLAS's
% routines through the dynamic linker: everywhere but Windows.
if ispc
    f = {};
else
    f = {'-DBLAS_THREADS'};
end
end

function f = exports(root)
% Linker flags that keep every symbol local but mexFunction and the markers
% that mkoctfile --mex links in for Octave's loader to read (Octave 10 and
% later refuse a .mex without __octave_mex_soversion__). With GNU ld a
% version script, with the macOS linker an export list, both matching the
% markers by their prefixes. A Windows DLL whose mexFunction is marked for
% export exports only what is marked or listed in a .def file, so from
% Octave 10 on mex/octave.def lists the marker.
if ismac
    f = {'-Wl,-exported_symbol,_mexFunction', ...
         '-Wl,-exported_symbol,___octave_*', '-Wl,-exported_symbol,___mx_*'};
elseif isunix
    f = {['-Wl,--version-script=' fullfile(root, 'mex', 'octave.map')]};
elseif compare_versions(OCTAVE_VERSION, '10.0.0', '>=')
    f = {['-Wl,' fullfile(root, 'mex', 'octave.def')]};
else
    f = {};
end
end

function f = host_libs()
% The host's LAPACK and BLAS, and the Fortran run-time they may need, as
% mkoctfile reports them.
f = {};
for v = {'LAPACK_LIBS', 'BLAS_LIBS', 'FLIBS'}
    [text, status] = mkoctfile('-p', v{1});
    if status == 0
        f = [f, regexp(strtrim(text), '\S+', 'match')]; %#ok<AGROW>
    end
end
end

function p = canonical(p)
% A folder's absolute path, for comparing two spellings of it.
here = pwd;
cd(p);
p = pwd;
cd(here);
end
