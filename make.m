function make(outdir, name, varargin)
%MAKE  Build the tarvel and kemrin plug-ins for the running host.
%
%   make               builds both plug-ins into the dist folder beside this
%                      file, where the help files tarvel.m and kemrin.m are
%   make(outdir)       builds them into outdir and copies the help files
%                      and Contents.m there
%   make(outdir, name, src, ...)
%                      builds the one plug-in name from the given sources
%                      (paths relative to this folder) with the same recipe;
%                      the tests build their probe this way
%
%   The plug-ins and their sources are listed in mex/sources.txt.
%
%   GNU Octave (tested with Octave 7.3 on Debian 12): builds tarvel.mex and
%   kemrin.mex with mkoctfile --mex. Octave's own BLAS has 32-bit integers
%   and sits in the process under the same names, so each plug-in carries
%   a static ILP64 OpenBLAS with its symbols kept local to the plug-in;
%   only mexFunction is exported. tarvel takes the pthread flavour (Debian
%   package libopenblas64-pthread-dev) and sets its thread count per call
%   from the call's work (mex/blas_threads.h): one thread below 128 Mflop,
%   at most eight and at most what OPENBLAS_NUM_THREADS allows. kemrin, and
%   a plug-in built by name, take the serial flavour
%   (libopenblas64-serial-dev): their many small solves only lose time to
%   threads. Set OPENBLAS64_PTHREAD_STATIC or OPENBLAS64_SERIAL_STATIC to
%   an archive's path if it lives elsewhere.
%
%   MATLAB on 64-bit Linux and Windows (not tested: no MATLAB on the build
%   machines): builds with mex, the 64-bit array API and the host's own
%   ILP64 libraries -lmwblas and -lmwlapack; the file extension is mexext
%   (mexa64, mexw64). On any other platform make refuses: the plug-ins'
%   binding of the host's 64-bit interface is known only for these two, and
%   the .m code in dist serves there.

root = fileparts(mfilename('fullpath'));
octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if ~octave && ~any(strcmp(mexext, {'mexa64', 'mexw64'}))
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
    build(root, outdir, name, varargin, octave, 'serial');
    return
end
plugins = read_sources(fullfile(root, 'mex', 'sources.txt'));
if octave
    % Every archive must be there before any plug-in is built.
    for k = 1:size(plugins, 1)
        archive(flavour(plugins{k, 1}));
    end
end
for k = 1:size(plugins, 1)
    build(root, outdir, plugins{k, 1}, plugins{k, 2}, octave, ...
          flavour(plugins{k, 1}));
end

% The help files, the fallback code for hosts without a plug-in, and the
% toolbox listing, so that outdir is a folder to put on the path as it is.
if ~strcmp(canonical(outdir), canonical(fullfile(root, 'dist')))
    for k = 1:size(plugins, 1)
        copyfile(fullfile(root, 'dist', [plugins{k, 1} '.m']), outdir);
    end
    copyfile(fullfile(root, 'dist', 'Contents.m'), outdir);
    copyfile(fullfile(root, 'dist', 'private'), fullfile(outdir, 'private'));
end
end

function plugins = read_sources(file)
% The plug-ins of the list, one row each: its name and its sources.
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

function f = flavour(name)
% The OpenBLAS flavour a plug-in carries in Octave: only tarvel's largest
% calls gain from BLAS threads.
if strcmp(name, 'tarvel')
    f = 'pthread';
else
    f = 'serial';
end
end

function blas = archive(flavour)
% The static ILP64 OpenBLAS of one flavour, 'serial' or 'pthread'.
blas = getenv(['OPENBLAS64_' upper(flavour) '_STATIC']);
if isempty(blas)
    blas = ['/usr/lib/x86_64-linux-gnu/openblas64-' flavour '/libopenblas64.a'];
end
if ~exist(blas, 'file')
    error('make:noblas', 'make: %s not found (install libopenblas64-%s-dev)', ...
          blas, flavour);
end
end

function build(root, outdir, name, sources, octave, flavour)
src = cellfun(@(s) fullfile(root, s), sources, 'UniformOutput', false);
if octave
    blas = archive(flavour);
    % The pthread flavour's thread count is set per call by the plug-in.
    threads = {};
    if strcmp(flavour, 'pthread')
        threads = {'-DOCTAVE_BLAS_THREADS'};
    end
    out = fullfile(outdir, [name '.mex']);
    % --exclude-libs keeps the archive's symbols out of the dynamic symbol
    % table, so the plug-in's calls bind to its own ILP64 copy and not to
    % the host's 32-bit BLAS; the version script exports mexFunction alone.
    args = [{'--mex', '-Wall', '-Wextra'}, threads, ...
            {['-Wl,--version-script=' fullfile(root, 'mex', 'mex.map')], ...
             '-Wl,--exclude-libs,ALL', '-o', out}, src, ...
            {blas, '-lgfortran', '-lpthread', '-lm'}];
    [text, status] = mkoctfile(args{:});
    if ~isempty(text)
        fprintf('%s', text);
    end
    if status ~= 0
        error('make: building %s failed', out);
    end
    fprintf('built %s\n', out);
else
    % The sources are plain C++11, which every compiler mex uses takes
    % with its default settings.
    mex('-largeArrayDims', '-outdir', outdir, '-output', name, src{:}, ...
        '-lmwblas', '-lmwlapack');
    fprintf('built %s\n', fullfile(outdir, [name '.' mexext]));
end
end

function p = canonical(p)
% A folder's absolute path, for comparing two spellings of it.
here = pwd;
cd(p);
p = pwd;
cd(here);
end
