% Quicksort with partition/4 and append/3 from library(lists).
:- use_module(library(lists)).

qsort([], []).
qsort([X|Xs], S) :-
    partition(Xs, X, Small, Big),
    qsort(Small, S1),
    qsort(Big, S2),
    append(S1, [X|S2], S).

partition([], _, [], []).
partition([Y|Ys], X, [Y|S], B) :- Y =< X, !, partition(Ys, X, S, B).
partition([Y|Ys], X, S, [Y|B]) :- partition(Ys, X, S, B).
