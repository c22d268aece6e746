% A clause that cannot be read: its predicate, and callers through it, get no claim.
q(a).
q(X) :- X = (a b).
r(X) :- q(X).
s(X) :- atom(X).
:- dynamic(t/1) junk.
t(a).
