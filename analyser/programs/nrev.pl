% Naive reverse over library(lists)' append/3.
:- use_module(library(lists)).

nrev([], []).
nrev([X|Xs], R) :-
    nrev(Xs, R0),
    append(R0, [X], R).

bench(N) :-
    numlist(1, N, L),
    nrev(L, R),
    length(R, N).
