% qsort/2 with partition/4: the comparisons ground every element of a partitioned list.
qsort([], []).
qsort([X|Xs], Sorted) :-
    partition(Xs, X, Smaller, Bigger),
    qsort(Smaller, S1),
    qsort(Bigger, B1),
    append(S1, [X|B1], Sorted).

partition([], _, [], []).
partition([Y|Ys], X, [Y|S], B) :- Y =< X, partition(Ys, X, S, B).
partition([Y|Ys], X, S, [Y|B]) :- Y > X, partition(Ys, X, S, B).

append([], Ys, Ys).
append([X|Xs], Ys, [X|Zs]) :- append(Xs, Ys, Zs).
