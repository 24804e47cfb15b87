function [names, words] = plugin_names(root)
% The plug-ins of mex/sources.txt of the tree root (by default this file's
% tree), in the list's order: their names as a row cell array of strings,
% and for each the rest of its line (its sources and host libraries) as
% make(outdir, name, ...) takes it.
if nargin < 1
    root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
end
text = fileread(fullfile(root, 'mex', 'sources.txt'));
names = {};
words = {};
for line = regexp(text, '[^\r\n]+', 'match')
    w = regexp(line{1}, '\S+', 'match');
    if ~isempty(w) && w{1}(1) ~= '#'
        names{end + 1} = w{1}; %#ok<AGROW>
        words{end + 1} = w(2:end); %#ok<AGROW>
    end
end
end
