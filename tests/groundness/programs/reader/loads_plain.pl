% Operators of a file that is not a module, loaded with ensure_loaded/1; a clause in
% parentheses that cannot be read still names its predicate.
:- ensure_loaded(plain_ops).
p(X) :- X ===> y.
r(a).
(r(X) :- X = a ==> b).
