function s = one_line(txt)
% For chainops_test: printed text on one line.
s = strrep(txt, sprintf('\n'), '\n');
end
