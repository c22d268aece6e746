% bdd_print/1 writes on the process's standard output: in a child swipl whose standard
% output is a pipe (fully buffered on both sides) the printed paths must appear exactly
% where they were printed among Prolog's own writes to user_output.

:- module(output_test, []).
:- use_module(library(plunit)).
:- use_module(child).

child_output(Goal, Text) :-
    format(atom(G), 'use_module(library(bdds)), ~w', [Goal]),
    swipl_child(['-g', G, '-t', halt], Text).

:- begin_tests(bdds_output).

test(print_in_order_with_user_output) :-
    child_output('write(a), nl, bdd_print(1), nl, bdd_print(0), nl, bdd_variable(3, X), bdd_print(X), write(b), nl, bdd_implies(X, 0, N), bdd_print(N), bdd_variable(0, A), bdd_variable(1, B), bdd_or(A, B, O), bdd_print(O), bdd_and_list([127, 31, 64, 32, 63], P), bdd_print(P), write(c), nl', Text),
    Text == "a\nTRUE\nFALSE\n(3)\nb\n(~3)\n(0)\n(~0 1)\n(31 32 63 64 127)\nc\n".

test(format_output_flushed_before_print) :-
    child_output('format("x~w", [1]), bdd_print(1), format(" y~n"), bdd_true(T), bdd_print(T), format(user_output, "z", [])', Text),
    Text == "x1TRUE y\nTRUEz".

:- end_tests(bdds_output).
