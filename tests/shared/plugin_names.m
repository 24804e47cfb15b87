function names = plugin_names()
% The names of the plug-ins, in the order of mex/sources.txt of this
% source tree, as a row cell array of strings.
root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
text = fileread(fullfile(root, 'mex', 'sources.txt'));
names = regexp(text, '^[a-z]\w*', 'match', 'lineanchors');
end
