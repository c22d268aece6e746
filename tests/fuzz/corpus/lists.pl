bdd_and_list([7, 3, 5, 3], L), bdd_print(L).
bdd_and_list([1, 2 | T], L).
bdd_and_list(foo, L).
bdd_iff(5, [1, 3, 5, 127], R), bdd_print(R).
bdd_iff(2, [4, 1, 4], R), bdd_iff(2, [1, 4], R2), R == R2.
