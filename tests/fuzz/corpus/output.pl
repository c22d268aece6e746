bdd_iff(1, [2, 3], F), bdd_print(F), nl, bdd_print_dot('f.dot', F).
bdd_print_dot('missing/x.dot', 1).
bdd_print_dot(3, 1).
bdd_print(0), bdd_print(1).
