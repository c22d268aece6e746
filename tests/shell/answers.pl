% Answer lines: `true.` when no named variable is reported, the named variables in order of
% first appearance (not those whose name starts with `_`), `false.` and `ERROR: `.
true.
X = 1.
Y = 2, X = 1.
X = Y, Y = Z, Z = done.
A = f(B, C), C = [B | D], B = 1.
_Hidden = 1.
_Hidden = 1, Shown = _Hidden.
_ = 1.
f(_, _) = f(1, 2).
X = 1, _ = 2, _Y = 3, Z = 4.
X = 'needs quotes', Y = [], Z = '[]', W = "".
X = (a, b), Y = (a :- b), Z = [(a :- b)], W = f((a :- b)).
X = 1 + 2, Y = (1 = 2), Z = -(1), W = -1.
X = f(Y), Y = g(Z).
fail.
X = 1, fail.
foo.
X = 1, foo(X).
