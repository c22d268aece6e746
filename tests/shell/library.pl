% needs: bdds
% The shell with libbdds.so loaded: predicates come from its tables; what the library
% prints and what the shell prints come out in the order they happened; an answer starts
% on a line of its own; an error stops the query and the next one runs on an intact store.
bdd_start.
bdd_true(T), bdd_false(F), bdd_maximum(M).
bdd_variable(3, X), write(before), nl, bdd_print(X), write(after), nl.
write(no_newline), bdd_print(1).
bdd_print(0), write(' then the shell'), nl.
bdd_variable(1, _A), write(x), bdd_and(_A, bogus, _R), write(not_reached).
bdd_variable(1, A), bdd_variable(3, X), bdd_and(A, X, C), bdd_print(C).
bdd_true(0).
bdd_true(X), X == 1, bdd_false(Y), X \== Y.
bdd_maximum(M), bdd_variable(M, _).
bdd_maximum.
bdd_start, bdd_variable(0, X).
