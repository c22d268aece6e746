% is/2 and arithmetic comparison ground their arguments.
len([], 0).
len([_|T], N) :- len(T, M), N is M + 1.

sum([], 0).
sum([X|Xs], S) :- sum(Xs, S0), S is S0 + X.

fact(0, 1).
fact(N, F) :- N > 0, N1 is N - 1, fact(N1, F1), F is N * F1.

% An accumulator: 2 iff 3 on success, and 1 ground unless both are.
count([], N, N).
count([_|T], N0, N) :- N1 is N0 + 1, count(T, N1, N).

max_of([X], X).
max_of([X|Xs], M) :- max_of(Xs, M0), ( X > M0 -> M = X ; M = M0 ).
