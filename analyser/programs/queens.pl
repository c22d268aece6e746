% The N queens, by permutation and a safety test.
:- use_module(library(lists)).

queens(N, Qs) :-
    numlist(1, N, Ns),
    permutation(Ns, Qs),
    safe(Qs).

safe([]).
safe([Q|Qs]) :- no_attack(Q, Qs, 1), safe(Qs).

no_attack(_, [], _).
no_attack(Q, [Q1|Qs], D) :-
    Q =\= Q1 + D,
    Q =\= Q1 - D,
    D1 is D + 1,
    no_attack(Q, Qs, D1).

select_queen(X, [X|Xs], Xs).
select_queen(X, [Y|Ys], [Y|Zs]) :- select_queen(X, Ys, Zs).
