% Library maplist/N and foldl/N with closures known in the clause, and one that is not.
:- use_module(library(apply)).
:- use_module(library(lists)).
atoms(L) :- maplist(atom, L).
pairs(L1, L2) :- maplist(twice, L1, L2).
twice(X, f(X, X)).
sum(L, S) :- foldl(add, L, 0, S).
add(X, S0, S) :- S is S0 + X.
tag(T, L1, L2) :- maplist(wrap(T), L1, L2).
wrap(T, X, T-X).
lens(Ls, Ns) :- maplist(length, Ls, Ns).
open_closure(G, L) :- maplist(G, L).
