function n = f77_int_bytes()
% OCTAVE_SIZEOF_F77_INT_TYPE of the installed octave-config.h, found through
% the include flags that mkoctfile compiles with.
flags = mkoctfile('-p', 'INCFLAGS');
dirs = regexp(flags, '-I(\S+)', 'tokens');
n = NaN;
for k = 1:numel(dirs)
    file = fullfile(dirs{k}{1}, 'octave-config.h');
    if exist(file, 'file')
        t = regexp(fileread(file), ...
                   '#\s*define\s+OCTAVE_SIZEOF_F77_INT_TYPE\s+(\d+)', ...
                   'tokens', 'once');
        n = str2double(t{1});
        return
    end
end
error('f77_int_bytes: no octave-config.h under %s', flags);
end
