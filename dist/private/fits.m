function [ok, p] = fits(f)
% The product p of the extents f, and whether it is a count the compiled
% code can hand to the BLAS and allocate: at most 2^63/8 - 1 doubles. A zero
% factor makes the product 0 however large the others are. uint64 products
% saturate, so an overflow shows as a value above the limit.
ok = true;
f = uint64(f);
p = uint64(0);
if any(f == 0)
    return
end
limit = uint64(2^60) - 1;
p = uint64(1);
for k = 1:numel(f)
    p = p * f(k);
    if p > limit
        ok = false;
        return
    end
end
end
