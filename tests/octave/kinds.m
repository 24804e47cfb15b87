function k = kinds(v)
% Every kind of operand the functions refuse, made from the valid double
% operand v: {label, array, the message's ending}.
notdouble = 'is not a real full double array!';
d = size(v);
k = {'single', single(v), notdouble
     'int32', int32(v), notdouble
     'uint8', uint8(v), notdouble
     'int64', int64(v), notdouble
     'logical', v ~= 0, notdouble
     'char', char(65 + zeros(d)), notdouble
     'complex', complex(v, 1), notdouble
     'complex, zero imaginary part', complex(v, 0), notdouble
     'single complex', complex(single(v), 1), notdouble
     'sparse', sparse(reshape(v, d(1), [])), notdouble
     'sparse logical', sparse(reshape(v, d(1), []) ~= 0), notdouble
     'cell', num2cell(v), notdouble
     'struct', repmat(struct('a', 1), d), notdouble
     'function handle', @sin, notdouble
     'four-dimensional', cat(4, v, v), 'has more than three dimensions!'
     'four-dimensional, empty 4th', zeros([d(1:2) size(v, 3) 0]), ...
     'has more than three dimensions!'
     'five-dimensional', ones([d(1:2) size(v, 3) 1 2]), ...
     'has more than three dimensions!'};
end
