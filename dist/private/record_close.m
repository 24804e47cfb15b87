function t = record_close(t, what, name, got, want, tol)
% For chainops_test: got must be a real full double matrix of want's size,
% within tol of it element by element.
if ~isa(got, 'double') || ~isreal(got) || issparse(got)
    t = record_check(t, false, what, ...
                     sprintf('%s is of class %s, not a real full double matrix', name, class(got)));
    return
end
if ~isequal(size(got), size(want))
    t = record_check(t, false, what, sprintf('%s is %s, not %s', name, dims_text(got), ...
                                             dims_text(want)));
    return
end
d = abs(got - want);
bad = find(~(d <= tol));
if isempty(bad)
    t = record_check(t, true);
    return
end
% The element furthest beyond its bound (a NaN first).
k = bad(find(isnan(d(bad)), 1));
if isempty(k)
    [~, i] = max(d(bad) - tol(bad));
    k = bad(i);
end
t = record_check(t, false, what, sprintf(['%s differs from the reference in %d of %d ' ...
    'elements; largest difference %.3g, at element %d (allowed %.3g)'], ...
    name, numel(bad), numel(want), d(k), k, tol(k)));
end
