function t = record_bits(t, got, base, again, what, why)
% For chainops_test: counts got being the same bits as base, the result of
% the same computation in another call. That holds only where the host's
% BLAS gives the same bits for the same call twice, as base and again show:
% where they differ (a BLAS may choose its kernels by the alignment of the
% arrays) the comparison is skipped, and says so, neither passed nor failed.
if ~same_bits(base, again)
    fprintf(['note: %s: skipped comparing bits (%s): the same call twice gave ' ...
             'other bits, so this host''s BLAS does not promise them\n'], what, why);
    return
end
t = record_check(t, same_bits(got, base), what, why);
end

function same = same_bits(a, b)
% a and b are double arrays of one size holding the same bits.
same = isa(a, 'double') && isa(b, 'double') && isreal(a) && isreal(b) && ...
       isequal(size(a), size(b)) && ...
       isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
