bdd_and_list([0, 3, 63], F), bdd_tagging(F, G), bdd_print(G).
bdd_and_list([1, 2], F), bdd_rename(F, f(9, 9), G), bdd_reverse_rename(G, m(9, 4), H).
bdd_variable(5, X), bdd_rename_apart(X, 10, -6, R).
bdd_variable(5, X), bdd_rename_apart(X, 2147483647, 2147483647, R).
bdd_and_list([1, 2], F), bdd_rename(F, f(-1, 127), G), bdd_print(G).
