bdd_variable(3, A), bdd_start, bdd_and(A, 1, R).
bdd_maximum(M), bdd_finish, bdd_start.
bdd_variable(127, X), bdd_variable(128, Y).
