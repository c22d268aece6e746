bdd_iff(1, [2, 3], F), bdd_down(F, D), bdd_print(D).
bdd_and_list([1, 2], A), bdd_variable(3, B), bdd_or(A, B, C), bdd_down(C, D), bdd_down(D, E), D == E.
