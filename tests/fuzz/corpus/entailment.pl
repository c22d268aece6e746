bdd_iff(4, [6], F), bdd_variable(2, X), bdd_and(F, X, G), bdd_entailed(G, 2, R), bdd_entailed(G, 4, S).
bdd_entailed(0, -3, R), bdd_entailed(1, 300, S).
