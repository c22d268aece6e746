% Calls into library(lists): imported, qualified, and through an import list.
:- use_module(library(lists)).
:- use_module(library(apply), [foldl/4]).

nrev([], []).
nrev([X|Xs], R) :-
    nrev(Xs, R0),
    append(R0, [X], R).

mem(X, L) :- member(X, L).

snoc(X, Y) :- lists:append(X, [a], Y).
