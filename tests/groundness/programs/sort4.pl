t(X) :- sort(1, @<, [f(1, a), f(1, X)], S), ground(S).
