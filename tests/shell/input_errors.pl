% Every kind of bad input: one error term, the predicate fails, the store stays usable.
bdd_start.
bdd_variable(1, A), bdd_variable(2, B), bdd_and(A, B, C).

% Conversion in argument order: only the first failing argument is reported.
bdd_and(a, 1, R).
bdd_and(1, a, R).
bdd_and(a, b, R).
bdd_and(_, b, R).
bdd_and(f(x), 1, R).
bdd_rename_apart(1, 2, x, R).
bdd_rename_apart(1, x, y, R).
bdd_restrict_var(V, 1, R).
bdd_entailed(1, foo, R).
bdd_print(p).
bdd_print_dot(F, 1).
bdd_print_dot(3, 1).
bdd_print_dot(f(x), q).
bdd_print_dot('/dev/null', q).
bdd_variable(1, X), bdd_print_dot('/dev/full', X).
bdd_variable(1, X), bdd_print_dot('/dev/null', X).

% Integers outside 32 bits; references round-trip as unsigned 32-bit values, while every
% other integer argument is signed, so 2^31..2^32-1 are refused as written, never wrapped.
bdd_and(4294967296, 1, R).
bdd_and(-2147483649, 1, R).
bdd_restrict(4294967295, 1, R).
bdd_variable(1, X), bdd_rename_apart(X, 1, 4294967295, R).
bdd_variable(2147483648, R).
bdd_restrict(2147483647, 1, R), bdd_restrict(-2147483648, 1, R2).

% Integers that name no live function.
bdd_and(2, 1, R).
bdd_and(65539, 1, R).
bdd_or(1, 99999999, R).
bdd_and(-1, 1, R).
bdd_down(131072, R).
bdd_print(65540).

% Variable numbers outside 0..127 where a node would be made for them.
bdd_variable(128, X).
bdd_variable(-1, X).
bdd_iff(128, [1], R).
bdd_iff(1, [2, 200], R).
bdd_iff(1, [-3], R).
bdd_and_list([1, 300], R).
bdd_variable(64, X), bdd_tagging(X, R).
bdd_variable(5, X), bdd_rename_apart(X, 10, 200, R).
bdd_variable(5, X), bdd_rename_apart(X, 10, -6, R).
bdd_variable(5, X), bdd_rename_apart(X, 2147483647, 2147483647, R).
bdd_variable(5, X), bdd_rename_apart(X, 10, -2147483648, R).
bdd_and_list([1, 2], F), bdd_rename(F, f(200, 3), R).
bdd_and_list([1, 2], F), bdd_rename(F, f(3, -2), R).
bdd_and_list([1, 2], F), bdd_rename(F, f(3, 200), R), bdd_print(R).
bdd_and_list([1, 2], F), bdd_reverse_rename(F, m(1, 130), R).
bdd_and_list([1, 2], F), bdd_proj_onto_exists(F, [3, -1], R).
bdd_and_list([1, 2], F), bdd_proj_onto_exists(F, [3, 255], R).
bdd_proj_onto_exists(1, [3, 255], R).

% Elements and map arguments that are not integers.
bdd_iff(1, [2, a], R).
bdd_iff(1, [2, _], R).
bdd_and_list([1, f(2)], R).
bdd_and_list([1, 2147483648], R).
bdd_and_list([1, 2], F), bdd_rename(F, f(a, 3), R).
bdd_and_list([1, 2], F), bdd_rename(F, f(3, _), R).
bdd_and_list([1, 2], F), bdd_rename(F, 7, R).
bdd_and_list([1, 2], F), bdd_rename(F, _, R).
bdd_and_list([1, 2], F), bdd_reverse_rename(F, 7, R).
bdd_and_list([1, 2], F), bdd_proj_onto_exists(F, [3, a], R).
bdd_and_list([1, 2], F), bdd_proj_onto_exists(F, [3, _], R).

% Files that cannot be opened, each with SWI-Prolog's open/3 error for its reason: nothing is
% written (a folder is no file to write, as open/3 has it; a name longer than any file's).
bdd_print_dot('/nonexistent-folder/x.dot', 1).
bdd_print_dot('/', 1).
bdd_print_dot('', 1).
bdd_print_dot('/tmp/nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.dot', 1).

% The output argument does not unify: the predicate fails.
bdd_and(1, 1, 0).
bdd_variable(1, X), bdd_variable(1, 7).

% After all of that the store is intact.
bdd_variable(1, A), bdd_variable(2, B), bdd_and(A, B, C), bdd_print(C).
