X = f(Y, [1, 2 | T]), Y = 'quoted atom', write(X), nl.
f(A, b) == f(A, b), a \== b, true, fail.
:- write(hello), nl.
?- X = "codes", Y = 0'a, Z = 0x1F, W = {a, b}.
