% The 22 predicates, each on its main paths, in one store.
bdd_start.
bdd_maximum(M), bdd_true(T), bdd_false(F).
bdd_variable(0, X), bdd_variable(0, Y), X == Y.
bdd_variable(127, X), bdd_print(X).

% Connectives and their laws.
bdd_variable(1, A), bdd_variable(2, B), bdd_and(A, B, C), bdd_and(B, A, C2), C == C2, bdd_print(C).
bdd_variable(1, A), bdd_variable(2, B), bdd_or(A, B, C), bdd_or(B, A, C2), C == C2, bdd_print(C).
bdd_variable(1, A), bdd_implies(A, 0, N), bdd_print(N), bdd_and(A, N, Z), bdd_or(A, N, O).
bdd_variable(1, A), bdd_implies(0, A, R1), bdd_implies(1, A, R2), bdd_implies(A, A, R3).
bdd_variable(3, A), bdd_and(A, 1, R1), bdd_and(A, 0, R2), bdd_or(A, 0, R3), bdd_or(A, 1, R4).
bdd_and(1, 1, 0).
bdd_and(1, 1, 1).
bdd_print(1), nl, bdd_print(0), nl.

% Conjunction of a list, bi-implication with a list.
bdd_and_list([7, 3, 5], L), bdd_print(L).
% foo is read as a list up to its tail, as the original host does (swipl: predicates.swi.out).
bdd_and_list([], L1), bdd_and_list(foo, L2).
bdd_and_list([3, 3, 1], L), bdd_and_list([1, 3], L2), L == L2.
bdd_iff(5, [1, 3], R), bdd_print(R).
bdd_iff(5, [], R), bdd_variable(5, X), R == X.
bdd_iff(5, [5, 6], R), bdd_iff(5, [6], R2), R == R2.
bdd_iff(2, [4, 1, 4], R), bdd_iff(2, [1, 4], R2), R == R2.

% Projection.
bdd_variable(3, X), bdd_restrict_var(3, X, R).
bdd_iff(3, [4], F), bdd_restrict_var(3, F, R).
bdd_and_list([2, 5], F), bdd_restrict_var(2, F, R), bdd_print(R).
bdd_and_list([2, 5], F), bdd_restrict_var(9, F, R), R == F.
bdd_and_list([2, 5], F), bdd_restrict_var(-7, F, R1), bdd_restrict_var(300, F, R2), R1 == F, R2 == F.
bdd_and_list([2, 5], F), bdd_restrict(3, F, R), bdd_print(R).
bdd_and_list([2, 5], F), bdd_restrict(-1, F, R1), bdd_restrict(127, F, R2), R2 == F.
bdd_restrict(4, 0, R0), bdd_restrict(-100, 1, R1).
bdd_and_list([2, 5], F), bdd_proj_onto_exists(F, [5], R), bdd_print(R).
bdd_and_list([2, 5], F), bdd_proj_onto_exists(F, [], R).
bdd_and_list([2, 5], F), bdd_proj_onto_exists(F, [5, 2], R), R == F.
bdd_and_list([2, 5], F), bdd_proj_onto_exists(F, [9, 5, 5, 254], R), bdd_print(R).
bdd_proj_onto_exists(0, [], R0), bdd_proj_onto_exists(1, [3], R1).

% Entailment.
bdd_iff(4, [6], G), bdd_variable(2, X), bdd_and(X, G, F), bdd_entailed(F, 2, R1), bdd_entailed(F, 4, R2).
bdd_entailed(0, 7, R0), bdd_entailed(1, 7, R1), bdd_variable(5, X), bdd_entailed(X, 3, R2).
bdd_variable(5, X), bdd_entailed(X, -1, R1), bdd_entailed(X, 1000, R2).

% Renaming through a term map, its inverse, the shift by 64 and an offset.
bdd_and_list([1, 2], F), bdd_rename(F, f(5, 6), R), bdd_print(R).
bdd_and_list([1, 2], F), bdd_rename(F, f(5, 6), R), bdd_rename(F, g(5, 6), R2), R == R2.
bdd_and_list([1, 2], F), bdd_rename(F, f(9, -1), R), bdd_print(R).
bdd_and_list([1, 2], F), bdd_rename(F, f(3, 3), R), bdd_print(R).
bdd_and_list([1, 2], F), bdd_rename(F, f(3), R), bdd_print(R).
bdd_and_list([1, 2], F), bdd_rename(F, f, R).
bdd_and_list([0, 1], F), bdd_rename(F, f(9), R), bdd_print(R).
bdd_variable(1, A), bdd_variable(2, B), bdd_implies(B, 0, NB), bdd_and(A, NB, F), bdd_rename(F, f(9, 0), R), bdd_print(R).
bdd_and_list([4, 7], F), bdd_reverse_rename(F, m(7, 4), R), bdd_print(R).
bdd_variable(5, X), bdd_reverse_rename(X, m(7, 4), R).
bdd_and_list([4, 7], F), bdd_reverse_rename(F, m, R).
bdd_and_list([0, 5], F), bdd_tagging(F, R), bdd_print(R).
bdd_variable(70, X), bdd_tagging(X, R1), bdd_tagging(0, R0).
bdd_and_list([0, 2], F), bdd_rename_apart(F, 2, 10, R), bdd_print(R).
bdd_and_list([0, 3], F), bdd_rename_apart(F, 2, 10, R), bdd_print(R).
bdd_and_list([0, 3], F), bdd_rename_apart(F, 5, -1, R), bdd_print(R).
bdd_and_list([0, 100], F), bdd_rename_apart(F, 127, 1, R), bdd_print(R).
bdd_and_list([0, 100], F), bdd_rename_apart(F, -1, 1, R).

% Set sharing: closure under intersection.
bdd_variable(1, A), bdd_variable(2, B), bdd_and(A, B, F), bdd_down(F, D), D == F.
bdd_variable(1, A), bdd_variable(2, B), bdd_or(A, B, F), bdd_down(F, D).
bdd_variable(1, A), bdd_variable(2, B), bdd_implies(A, B, I), bdd_implies(B, A, J), bdd_and(I, J, E), bdd_implies(E, 0, X), bdd_down(X, D), bdd_print(D).
bdd_down(0, D0), bdd_down(1, D1).

% Graph export (the file's content is tested elsewhere).
bdd_iff(1, [2, 3], F), bdd_print_dot('/dev/null', F).
bdd_print_dot('/dev/null', 1).

% The store is reset; bdd_finish changes nothing.
bdd_variable(9, X), bdd_finish, bdd_variable(9, Y), X == Y.
bdd_variable(9, X), bdd_start, bdd_variable(10, Y).
bdd_start, bdd_variable(1, X), bdd_variable(2, Y), bdd_and(X, Y, Z).
