function make(outdir, name, varargin)
%MAKE  Build the tarvel and kemrin plug-ins for the running host.
%
%   make               builds both plug-ins into the dist folder beside this
%                      file, where the help files tarvel.m and kemrin.m are
%   make(outdir)       builds them into outdir and copies the help files there
%   make(outdir, name, src, ...)
%                      builds the one plug-in name from the given sources
%                      (paths relative to this folder) with the same recipe;
%                      the tests build their probe this way
%
%   GNU Octave (tested with Octave 7.3 on Debian 12): builds tarvel.mex and
%   kemrin.mex with mkoctfile --mex. Octave's own BLAS has 32-bit integers
%   and sits in the process under the same names, so each plug-in carries
%   the static ILP64 OpenBLAS (libopenblas64.a, Debian package
%   libopenblas64-pthread-dev) with its symbols kept local to the plug-in;
%   only mexFunction is exported. Set OPENBLAS64_STATIC to the archive's
%   path if it lives elsewhere.
%
%   MATLAB (not tested: no MATLAB on the build machines): builds with mex,
%   the 64-bit array API and the host's own ILP64 libraries -lmwblas and
%   -lmwlapack; the file extension is mexext (mexa64, mexw64).

root = fileparts(mfilename('fullpath'));
if nargin < 1 || isempty(outdir)
    outdir = fullfile(root, 'dist');
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end

if nargin >= 2
    build(root, outdir, name, varargin);
    return
end
build(root, outdir, 'tarvel', {'mex/tarvel.cpp', 'kernels/tarvel_kernel.cpp'});
build(root, outdir, 'kemrin', {'mex/kemrin.cpp', 'kernels/kemrin_kernel.cpp'});

% The help files, and the fallback code for hosts without a plug-in.
if ~strcmp(canonical(outdir), canonical(fullfile(root, 'dist')))
    copyfile(fullfile(root, 'dist', 'tarvel.m'), outdir);
    copyfile(fullfile(root, 'dist', 'kemrin.m'), outdir);
    copyfile(fullfile(root, 'dist', 'private'), fullfile(outdir, 'private'));
end
end

function build(root, outdir, name, sources)
src = cellfun(@(s) fullfile(root, s), sources, 'UniformOutput', false);
if exist('OCTAVE_VERSION', 'builtin')
    blas = getenv('OPENBLAS64_STATIC');
    if isempty(blas)
        blas = '/usr/lib/x86_64-linux-gnu/libopenblas64.a';
    end
    if ~exist(blas, 'file')
        error('make: %s not found (install libopenblas64-pthread-dev)', blas);
    end
    out = fullfile(outdir, [name '.mex']);
    % --exclude-libs keeps the archive's symbols out of the dynamic symbol
    % table, so the plug-in's calls bind to its own ILP64 copy and not to
    % the host's 32-bit BLAS; the version script exports mexFunction alone.
    args = [{'--mex', '-Wall', '-Wextra', ...
             ['-Wl,--version-script=' fullfile(root, 'mex', 'mex.map')], ...
             '-Wl,--exclude-libs,ALL', '-o', out}, src, ...
            {blas, '-lgfortran', '-lpthread', '-lm'}];
    flags = getenv('CXXFLAGS');
    setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')) ' -std=c++17']);
    [text, status] = mkoctfile(args{:});
    if isempty(flags)
        unsetenv('CXXFLAGS');
    else
        setenv('CXXFLAGS', flags);
    end
    if ~isempty(text)
        fprintf('%s', text);
    end
    if status ~= 0
        error('make: building %s failed', out);
    end
    fprintf('built %s\n', out);
else
    mex('-largeArrayDims', 'CXXFLAGS=$CXXFLAGS -std=c++17', ...
        '-outdir', outdir, '-output', name, src{:}, '-lmwblas', '-lmwlapack');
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
