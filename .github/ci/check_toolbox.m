function check_toolbox(mltbx, unpacked)
%CHECK_TOOLBOX  The check of the toolbox file in a fresh MATLAB: installs
%   mltbx with matlab.addons.install, and checks that the functions (the
%   .m files of unpacked, function_names) then
%   resolve to the installed files (not to the checkout, nor to unpacked,
%   the folder of the unpacked zip), that these are the zip's files byte for
%   byte (the plug-ins where the zip has them for this platform, otherwise
%   the .m code), and that chainops_test and the argument hints pass
%   (check_install); then uninstalls it (uninstall_toolbox), after which
%   none may resolve there. Raises an error, which fails the job,
%   otherwise.
names = function_names(unpacked);
for k = 1:numel(names)
    if ~isempty(which(names{k}))
        error('check_toolbox: %s resolves to %s before the install', ...
              names{k}, which(names{k}));
    end
end
% The zip holds no macOS plug-ins: there the .m code serves.
ext = mexext;
if ~exist(fullfile(unpacked, [names{1} '.' ext]), 'file')
    ext = 'm';
end
fprintf('%s: the files that should serve are NAME.%s\n', computer('arch'), ext);
addon = matlab.addons.install(mltbx, true);
disp(addon);
try
    folder = fileparts(which(names{1}));
    fprintf('installed in %s\n', folder);
    for k = 1:numel(names)
        got = which(names{k});
        for outside = {pwd, unpacked}
            if startsWith(got, absolute_path(outside{1}), 'IgnoreCase', ispc)
                error('check_toolbox: %s resolves to %s, not to the installed toolbox', ...
                      names{k}, got);
            end
        end
        zipped = fullfile(unpacked, [names{k} '.' ext]);
        if ~isequal(bytes(got), bytes(zipped))
            error('check_toolbox: the installed %s differs from the zip''s %s', ...
                  got, zipped);
        end
    end
    check_install(folder, ext);
catch e
    uninstall_toolbox(addon);
    rethrow(e);
end
uninstall_toolbox(addon);
for k = 1:numel(names)
    got = which(names{k});
    fprintf('after the uninstall, which %s: %s\n', names{k}, got);
    if ~isempty(got) && startsWith(got, folder, 'IgnoreCase', ispc)
        error('check_toolbox: %s still resolves to %s after the uninstall', ...
              names{k}, got);
    end
end
if exist(folder, 'dir')
    fprintf('after the uninstall the files are still on disk in %s (off the path)\n', folder);
end
end

function uninstall_toolbox(addon)
% mpmuninstall where this MATLAB has it (R2024b and later; from R2026b
% matlab.addons.uninstall is not recommended), matlab.addons.uninstall
% before it. Should mpmuninstall not know the add-on as a package, its
% message goes into the log and matlab.addons.uninstall takes over; the
% check that the files no longer resolve decides either way.
if ~isempty(which('mpmuninstall'))
    try
        fprintf('mpmuninstall %s\n', addon.Name(1));
        mpmuninstall(addon.Name(1));
        return
    catch e
        fprintf('mpmuninstall failed (%s); matlab.addons.uninstall instead\n', e.message);
    end
end
fprintf('matlab.addons.uninstall %s\n', addon.Identifier(1));
matlab.addons.uninstall(addon.Identifier(1));
end

function b = bytes(file)
% The contents of file, or an error naming it.
f = fopen(file, 'r');
if f < 0
    error('check_toolbox: cannot read %s', file);
end
b = fread(f, Inf, '*uint8');
fclose(f);
end
