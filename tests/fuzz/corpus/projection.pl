bdd_and_list([2, 5, 64], F), bdd_restrict_var(2, F, R), bdd_restrict(3, F, S), bdd_print(S).
bdd_iff(3, [4, 100], F), bdd_proj_onto_exists(F, [3, 254, 3 | _], R), bdd_print(R).
bdd_proj_onto_exists(1, [], R).
bdd_restrict(-5, 1, R), bdd_restrict_var(1000, 0, S).
