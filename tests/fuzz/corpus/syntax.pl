/* a block comment */ X = f(.
% a line comment
Y = [1, 2 | ].
Z = - 3 - (-4) * 2 ** 5.
ok.
