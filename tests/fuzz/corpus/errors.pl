bdd_and(a, 1, R).
bdd_and(4294967296, 1, R).
bdd_and(65539, 1, R).
bdd_iff(1, [2, a], R).
bdd_and_list([1, 2147483648], R).
bdd_rename(1, 7, R).
bdd_rename(1, _, R).
foo(1).
X.
3.
