function build_mex()
% Builds the plug-ins with make.m, as a build from the repository does, and
% moves them into ../inst beside their help files, so that pkg install puts
% each NAME.mex in the same folder as NAME.m: there Octave runs the
% plug-in and still finds its help text, which it would not if the plug-in
% sat in the package's architecture-dependent folder.
%
% Where the plug-ins cannot be built (no compiler, no development files of
% Octave, a link that fails), the package still installs, with the .m code
% alone, and FALLBACK holds the start of the one line that post_install.m
% prints: what happened and what to install. The compiler's own messages
% are left out of it, since they name the temporary build folder, which pkg
% removes; pkg install -verbose shows them. The build's output is shown
% only when it succeeds.
here = fileparts(mfilename('fullpath'));
inst = fullfile(here, '..', 'inst');
note = fullfile(here, 'FALLBACK');
if exist(note, 'file')
    delete(note);
end
% FILES lists what pkg install copies from src/: nothing (one empty line).
% Without it, it would take every .m file here, make.m included.
write_text(fullfile(here, 'FILES'), sprintf('\n'));
try
    text = evalc('make();');
    fprintf('%s', text);
catch
    write_text(note, sprintf(['installed without plug-ins, since they did not ' ...
        'compile: the functions run as .m code, more slowly. To build ' ...
        'them, install octave-dev and a C++ compiler (Octave for Windows ' ...
        'brings its own MinGW), then reinstall\n']));
    return
end
built = dir(fullfile(here, 'dist', '*.mex'));
for k = 1:numel(built)
    movefile(fullfile(here, 'dist', built(k).name), inst);
end
end

function write_text(file, text)
fid = fopen(file, 'w');
if fid < 0
    error('build_mex: cannot write %s', file);
end
fprintf(fid, '%s', text);
fclose(fid);
end
