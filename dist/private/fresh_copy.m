function c = fresh_copy(c)
% For chainops_test: the operands with every real double array in storage of
% its own: a literal, or a value an anonymous function holds, may share its
% storage with every copy made of it, so that a call writing into its input
% would change the copy it is compared with as well.
for k = 1:numel(c)
    if isa(c{k}, 'double') && isreal(c{k}) && ~issparse(c{k})
        c{k} = c{k} + 0;
    end
end
end
