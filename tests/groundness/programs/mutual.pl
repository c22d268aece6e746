% Mutual recursion: even_len/2 and odd_len/2 through each other; zip/3 and unzip/3.
even_len([], 0).
even_len([X|Xs], N) :- atom(X), odd_len(Xs, M), N is M + 1.

odd_len([X|Xs], N) :- atom(X), even_len(Xs, M), N is M + 1.

copy_a([], []).
copy_a([X|Xs], [X|Ys]) :- copy_b(Xs, Ys).

copy_b([X|Xs], [f(X)|Ys]) :- copy_a(Xs, Ys).

expr(N, N) :- integer(N).
expr(plus(A, B), V) :- term(A, VA), expr(B, VB), V is VA + VB.
expr(var(X), X).

term(N, N) :- integer(N).
term(times(A, B), V) :- expr(A, VA), term(B, VB), V is VA * VB.
term(paren(E), V) :- expr(E, V).
