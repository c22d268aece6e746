bdd_variable(1, A), bdd_variable(70, B), bdd_and(A, B, C), bdd_or(A, B, D), bdd_implies(C, D, E).
bdd_true(T), bdd_false(F), bdd_and(T, F, X), X == F.
bdd_and(1, 1, 0).
