% Error lines: a goal that is no predicate, built-in or loaded, raises existence_error
% with its name and arity; a variable goal an instantiation error; a number a type error.
% Output made before the error stays; the next query runs as usual.
undefined_predicate.
undefined_predicate(1, X).
'hello world'(1).
[a, b].
a + b.
(-) .
x = y, foo.
write(before), nl, missing(1), write(after), nl.
write(partial), missing.
X.
G = _, G.
1.
true, 42.
(true, X), X = 1.
true.
X = ok.
