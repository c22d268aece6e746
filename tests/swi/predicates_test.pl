% The 22 predicates of library(bdds) inside swipl, each on its known answers and, where a
% function is the answer, against the Prolog truth-table judge of oracle.pl. Functions are
% compared as integers: equal functions are the same reference.

:- module(predicates_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(pairs)).
:- use_module(library(apply)).
:- use_module(library(random)).
:- use_module(library(readutil)).
:- use_module(library(bdds)).
:- use_module(oracle).

vars(Vs, F) :- bdd_and_list(Vs, F).
x(V, F) :- bdd_variable(V, F).

:- begin_tests(bdds_store).

test(maximum) :- bdd_maximum(M), M == 128.
test(terminals) :- bdd_true(T), bdd_false(F), T == 1, F == 0.
test(terminals_as_output_checks) :- bdd_true(1), bdd_false(0), \+ bdd_true(0).

test(variable_is_canonical_and_unsigned) :-
    x(5, A), x(5, B), A == B, integer(A), A > 1, A =< 4294967295,
    x(6, C), C \== A.

% References are pool positions: after bdd_start the first node made is 65536.
test(start_empties_the_store) :-
    bdd_start, x(7, A), A == 65536,
    bdd_start, x(9, B), B == 65536.

test(finish_changes_nothing) :-
    x(3, A), bdd_finish, x(3, B), A == B.

test(every_variable_0_to_127) :-
    forall(between(0, 127, V), (x(V, F), truth_table(F, [V], T), T == [0, 1])).

:- end_tests(bdds_store).

:- begin_tests(bdds_connectives).

% Random formulas over variables that straddle the word boundaries of the library's sets.
test(random_formulas_match_prolog_evaluation, [forall(between(1, 60, Seed))]) :-
    set_random(seed(Seed)),
    Vars = [0, 31, 32, 64, 127],
    random_formula(Vars, 4, Formula),
    build(Formula, F),
    truth_table(F, Vars, T), formula_table(Formula, Vars, T0),
    T == T0,
    from_table(Vars, T0, G), G == F.

test(laws) :-
    x(1, A), x(2, B),
    bdd_and(A, B, AB), bdd_and(B, A, BA), AB == BA,
    bdd_or(A, 0, A1), A1 == A,
    bdd_and(A, 1, A2), A2 == A,
    bdd_implies(A, A, T), T == 1,
    bdd_implies(1, B, B1), B1 == B,
    bdd_implies(A, B, I), bdd_not(A, NA), bdd_or(NA, B, I2), I == I2.

test(and_list, forall(member(L-Expect, [[7, 3, 5]-[3, 5, 7], []-[], [3, 3, 3]-[3], [127, 0]-[0, 127]]))) :-
    bdd_and_list(L, F),
    foldl(and_var, Expect, 1, F0),
    F == F0.

test(iff, forall(member(V-Vs, [5-[1, 3], 1-[2, 4], 0-[127], 9-[], 2-[2], 4-[6, 1, 6]]))) :-
    bdd_iff(V, Vs, F),
    sort([V|Vs], Support),
    truth_table(F, Support, T), iff_table(V, Vs, T0),
    T == T0.

:- end_tests(bdds_connectives).

and_var(V, G0, G) :- x(V, X), bdd_and(G0, X, G).

iff_table(V, Vs, T) :-
    sort([V|Vs], Support),
    assignments(Support, As),
    maplist(iff_point(V, Vs), As, T).

% An element equal to V is left out of the conjunction.
iff_point(V, Vs, A, B) :-
    memberchk(V-BV, A),
    ( forall((member(W, Vs), W \== V), memberchk(W-1, A)) -> C = 1 ; C = 0 ),
    ( BV =:= C -> B = 1 ; B = 0 ).

:- begin_tests(bdds_projection).

% exists V. F, by the judge: a point is in when F holds there for either value of V.
exists_table(F, V, Vars, T) :-
    truth_table(F, Vars, TF),
    assignments(Vars, As),
    pairs_keys_values(P, As, TF),
    maplist(exists_point(V, P), As, T).

exists_point(V, P, A, B) :-
    selectchk(V-_, A, Rest),
    ( member(A2-1, P), select(V-_, A2, Rest) -> B = 1 ; B = 0 ).

test(restrict_var_quantifies_one_variable, [forall(between(1, 20, Seed))]) :-
    set_random(seed(Seed)),
    Vars = [1, 4, 6],
    random_formula(Vars, 4, Formula), build(Formula, F),
    random_member(V, Vars),
    bdd_restrict_var(V, F, R),
    truth_table(R, Vars, T), exists_table(F, V, Vars, T).

test(restrict_var_any_variable_number, forall(member(V, [200, -3, 2147483647, 5]))) :-
    vars([2, 3], F), bdd_restrict_var(V, F, R), R == F.

test(restrict_threshold, forall(member(Th-Expect, [3-[2], 5-[2, 5], 1-[], -1-[], 1000-[2, 5], -2147483648-[]]))) :-
    vars([2, 5], F), bdd_restrict(Th, F, R), vars(Expect, G), R == G.

test(restrict_false_stays_false) :- bdd_restrict(0, 0, R), R == 0.

test(proj_onto_exists, forall(member(Vs-Keep, [[5, 9]-[5, 9], []-[], [2, 5, 9]-[2, 5, 9], [9, 9]-[9],
                                              [128, 254]-[], [254]-[]]))) :-
    vars([2, 5, 9], F), bdd_proj_onto_exists(F, Vs, R), vars(Keep, G), R == G.

test(proj_onto_exists_terminals) :-
    bdd_proj_onto_exists(0, [], R0), R0 == 0,
    bdd_proj_onto_exists(1, [3], R1), R1 == 1.

test(proj_onto_exists_of_disjunction) :-
    x(2, A), x(5, B), bdd_or(A, B, F),
    bdd_proj_onto_exists(F, [5], R), R == 1,
    bdd_iff(2, [5], G), bdd_proj_onto_exists(G, [2, 5, 7], G1), G1 == G.

:- end_tests(bdds_projection).

:- begin_tests(bdds_renaming).

test(rename_by_arguments, forall(member(From-Map-To, [ [1, 2]-map(5, 6)-[5, 6], [1, 2]-g(5, 6)-[5, 6],
                                                      [1, 2]-f-[], [0, 1]-f(5)-[5],
                                                      [1, 2]-f(-1, 7)-[7], [1, 2]-f(3, 3)-[3],
                                                      [1, 3]-f(9, 0, 2)-[2, 9], [1, 2]-[]-[] ]))) :-
    vars(From, F), bdd_rename(F, Map, R), vars(To, G), R == G.

test(rename_reverses_order) :-
    % x1 /\ ~x2 with 1 -> 9, 2 -> 2 becomes x9 /\ ~x2, whose root tests variable 2
    x(1, A), x(2, B), bdd_not(B, NB), bdd_and(A, NB, F),
    bdd_rename(F, f(9, 2), R),
    x(9, C), bdd_and(C, NB, G), R == G.

test(rename_merging_bi_implication_gives_true) :-
    bdd_iff(1, [2], F), bdd_rename(F, f(3, 3), R), R == 1.

test(reverse_rename, forall(member(From-Map-To, [[4, 7]-map(7, 4)-[1, 2], [5]-map(7, 4)-[], [4]-f-[],
                                                 [3]-f(3, 3)-[2]]))) :-
    vars(From, F), bdd_reverse_rename(F, Map, R), vars(To, G), R == G.

test(tagging, forall(member(From-To, [[0, 5]-[64, 69], [70]-[], [63]-[127]]))) :-
    vars(From, F), bdd_tagging(F, R), vars(To, G), R == G.

test(tagging_terminals) :- bdd_tagging(0, R0), R0 == 0, bdd_tagging(1, R1), R1 == 1.

test(rename_apart, forall(member(From-N-Off-To, [ [0, 2]-2-10-[10, 12], [0, 3]-2-10-[10],
                                                 [0, 1, 2]-2-(-1)-[0, 1], [100]-127-20-[120],
                                                 [5]-(-1)-3-[], [127]-127-0-[127] ]))) :-
    vars(From, F), bdd_rename_apart(F, N, Off, R), vars(To, G), R == G.

:- end_tests(bdds_renaming).

:- begin_tests(bdds_entailment).

test(entailed, forall(member(V-B, [2-1, 4-0, 6-0, 3-0, 1000-0, -5-0]))) :-
    x(2, X2), bdd_iff(4, [6], I), bdd_and(X2, I, F),
    bdd_entailed(F, V, R), R == B.

test(entailed_terminals, forall(member(V, [0, 64, 127]))) :-
    bdd_entailed(0, V, 1), bdd_entailed(1, V, 0).

test(entailed_by_judge, [forall(between(1, 20, Seed))]) :-
    set_random(seed(Seed)),
    Vars = [3, 5, 7],
    random_formula(Vars, 3, Formula), build(Formula, F),
    random_member(V, Vars),
    bdd_entailed(F, V, R),
    x(V, X), bdd_implies(F, X, I),
    ( I == 1 -> R == 1 ; R == 0 ).

:- end_tests(bdds_entailment).

:- begin_tests(bdds_sharing).

% bdd_down against the explicit closure under intersection of the set family over three
% variables (the others are unconstrained, and the closure commutes with that).
test(down_is_intersection_closure, [forall(between(1, 30, Seed))]) :-
    set_random(seed(Seed)),
    Vars = [0, 1, 2],
    random_formula(Vars, 3, Formula), build(Formula, F),
    bdd_down(F, D),
    assignments(Vars, As),
    truth_table(F, Vars, T),
    findall(S, (nth1(I, As, A), nth1(I, T, 1), var_set(A, S)), Family),
    down_family(Family, Closed),
    findall(B, (member(A, As), var_set(A, S), ( memberchk(S, Closed) -> B = 1 ; B = 0 )), TD),
    from_table(Vars, TD, G),
    D == G.

test(down_known) :-
    vars([1, 2], F), bdd_down(F, D), D == F,
    x(1, A), x(2, B), bdd_or(A, B, O), bdd_down(O, D1), D1 == 1,
    bdd_down(0, D0), D0 == 0, bdd_down(1, T), T == 1.

:- end_tests(bdds_sharing).

:- prolog_load_context(directory, Here),
   directory_file_path(Here, '../output/golden', Dir),
   assertz(golden_dir(Dir)).

:- begin_tests(bdds_dot).

golden(Name, Text) :-
    golden_dir(Dir),
    directory_file_path(Dir, Name, Path),
    read_file_to_string(Path, Text, []).

% The same files as the output tests' golden ones, written through the binding.
test(golden_files, forall(member(Name-Goal, [ 'true.dot'-(F = 1), 'false.dot'-(F = 0),
                                             'variable5.dot'-bdd_variable(5, F) ]))) :-
    tmp_file(dot, Path),
    bdd_start, call(Goal),
    bdd_print_dot(Path, F),
    read_file_to_string(Path, Text, []),
    golden(Name, Expect),
    delete_file(Path),
    Text == Expect.

test(string_file_name) :-
    tmp_file(dot, Path), atom_string(Path, S),
    x(3, F), bdd_print_dot(S, F),
    read_file_to_string(Path, Text, []), delete_file(Path),
    sub_string(Text, 0, _, _, "digraph g {\n").

:- end_tests(bdds_dot).
