function [rx1, rc1, ok] = read_xax1(XAX1)
% XAX1, the first operand of both functions: an rx1 x rx1 x rc1 array; or,
% printing the line that refuses it, ok = false.
rx1 = [];
rc1 = [];
[d, ok] = operand3(XAX1, 'XAX1');
if ~ok
    return
end
if d(2) ~= d(1)
    fprintf('XAX1 is not square!\n');
    ok = false;
    return
end
rx1 = d(1);
rc1 = d(3);
end
