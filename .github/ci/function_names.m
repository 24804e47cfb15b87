function names = function_names(folder)
%FUNCTION_NAMES  The toolbox's functions in folder: its .m files, each a
%   plug-in's help and fallback code, but Contents.m and chainops_test.m.
files = dir(fullfile(folder, '*.m'));
names = {};
for k = 1:numel(files)
    name = files(k).name(1:end - 2);
    if ~any(strcmp(name, {'Contents', 'chainops_test'}))
        names{end + 1} = name; %#ok<AGROW>
    end
end
if isempty(names)
    error('function_names: no function in %s', folder);
end
end
