% A hook that cannot run here (its helper is nowhere): nothing keeps a claim.
:- module(read_expansion_fails, [p/1]).
term_expansion(T, T2) :- no_such_helper(T, T2).
p(a).
