function s = dims_text(a)
% For chainops_test: the extents of a as text, such as 2x3x4.
s = sprintf('%dx', size(a));
s = s(1:end - 1);
end
