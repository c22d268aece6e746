% A tour of bdds: every one of the 22 predicates, one query at a time.
% Run it with:  build/bdds examples/tour.pl
% A function is an integer: 0 is false, 1 is true, anything else names one node.
% Each query is answered on the line after its own output.

% bdd_start/0 empties the store; bdd_maximum/1 gives the number of variables (0..127).
bdd_start.
bdd_maximum(Max).
bdd_true(True), bdd_false(False).

% Single variables; equal functions are always the same integer.
bdd_variable(1, X1), bdd_variable(1, Again), X1 == Again.

% Conjunction, disjunction, implication. bdd_print/1 lists the paths to true.
bdd_variable(1, X1), bdd_variable(2, X2), bdd_and(X1, X2, And), bdd_print(And).
bdd_variable(1, X1), bdd_variable(2, X2), bdd_or(X1, X2, Or), bdd_print(Or).
bdd_variable(1, X1), bdd_implies(X1, 0, NotX1), bdd_print(NotX1).

% The conjunction of a list of variables, and V <-> (conjunction of a list).
bdd_and_list([7, 3, 5], All), bdd_print(All).
bdd_iff(5, [1, 3], Iff), bdd_print(Iff).

% Projection: quantify one variable away, all above a threshold, or all not listed.
bdd_and_list([2, 5], F), bdd_restrict_var(5, F, R), bdd_print(R).
bdd_and_list([2, 5], F), bdd_restrict(3, F, R), bdd_print(R).
bdd_and_list([2, 5, 9], F), bdd_proj_onto_exists(F, [5, 9], R), bdd_print(R).

% Entailment: does F force a variable to be true?
bdd_iff(4, [6], G), bdd_variable(2, X2), bdd_and(X2, G, F), bdd_entailed(F, 2, Yes), bdd_entailed(F, 4, No).

% Renaming: variable i becomes argument i of the map; its inverse; a shift by 64; an offset.
bdd_and_list([1, 2], F), bdd_rename(F, map(5, 6), R), bdd_print(R).
bdd_and_list([4, 7], F), bdd_reverse_rename(F, map(7, 4), R), bdd_print(R).
bdd_and_list([0, 5], F), bdd_tagging(F, R), bdd_print(R).
bdd_and_list([0, 2], F), bdd_rename_apart(F, 2, 10, R), bdd_print(R).

% Set sharing: the closure of a family of sets under intersection.
bdd_variable(1, X1), bdd_variable(2, X2), bdd_and(X1, X2, F), bdd_down(F, Down), Down == F.
bdd_variable(1, X1), bdd_variable(2, X2), bdd_or(X1, X2, F), bdd_down(F, Down).

% A function as a DOT graph, for Graphviz.
bdd_iff(1, [2, 3], F), bdd_print_dot('/tmp/bdds-tour.dot', F).

% Bad input raises an error and leaves the store as it was.
bdd_and(a, 1, R).
bdd_variable(128, X).
bdd_and(1, 1, R).

% bdd_finish/0 changes nothing.
bdd_finish.
