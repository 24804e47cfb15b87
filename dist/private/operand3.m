function [d, ok] = operand3(a, name)
% The three extents of operand a, missing trailing ones read as 1; or, when
% it is not a real full double array of at most three dimensions (extents
% of 1 past the third are ignored), ok = false after printing the line that
% refuses it.
d = [];
ok = false;
if ~isa(a, 'double') || ~isreal(a) || issparse(a)
    fprintf('%s is not a real full double array!\n', name);
    return
end
s = size(a);
if numel(s) > 3 && any(s(4:end) ~= 1)
    fprintf('%s has more than three dimensions!\n', name);
    return
end
s(end + 1:3) = 1;
d = s(1:3);
ok = true;
end
