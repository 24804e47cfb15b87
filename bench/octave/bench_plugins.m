% [names, sources] = bench_plugins (root): the plug-ins that mex/sources.txt
% of the tree root lists (lines "name src...", "#" comments), in its order,
% and each one's sources as make.m builds them for Octave (the mark octave:
% dropped), relative to root, with its host libraries (-lNAME) as make.m
% takes them. root defaults to the tree of this file.
function [names, sources] = bench_plugins (root)
  if (nargin < 1)
    root = fileparts (fileparts (fileparts (mfilename ("fullpath"))));
  endif
  names = sources = {};
  text = fileread (fullfile (root, "mex", "sources.txt"));
  for line = regexp (text, '[^\r\n]+', "match")
    w = regexp (line{1}, '\S+', "match");
    if (! isempty (w) && w{1}(1) != "#")
      names{end+1} = w{1};
      sources{end+1} = regexprep (w(2:end), '^octave:', '');
    endif
  endfor
endfunction
