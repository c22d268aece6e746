% library(bdds_pos) against the truth-table judge of truth.pl: every operation on random
% functions and arguments over two universes, the small numbers and a spread one that
% reaches the top numbers pos_call takes its temporaries from; known fixpoints of
% append/3 and nrev/2 built the way an analyser builds them; the errors.
% BDDS_SEED=N changes the first seed; a failure prints its seed.

:- module(pos_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).     % lambdas share only what they declare ({Free}/[X]>>Goal)
:- use_module(library(random)).
:- use_module(library(bdds)).
:- use_module(library(bdds_pos)).
:- use_module(truth).
:- use_module('../swi/pldoc_coverage').

universe(small, [0, 1, 2, 3, 4]).
universe(spread, [2, 64, 125, 126, 127]).

first_seed(S) :-
    (   getenv('BDDS_SEED', E), atom_number(E, S0), integer(S0) -> S = S0 ; S = 1 ).

% case(-Name, -U, -Seed) is nondet: 60 random cases in each universe (200 for
% equations, a third of which unify only as cyclic terms and a third not at all).
case(Name, U, Seed) :-
    case(60, Name, U, Seed).

case(N, Name, U, Seed) :-
    universe(Name, U),
    first_seed(S0), S1 is S0 + N - 1,
    between(S0, S1, Seed),
    set_random(seed(Seed)).

% same(+U, +F, +Table, +What): F is the function of Table, or say which case failed.
same(U, F, Table, What) :-
    table_function(U, Table, G),
    (   F == G
    ->  true
    ;   format(user_error, "~q: got ~q, want table ~q over ~q~n", [What, F, Table, U]),
        fail
    ).

random_function(U, F, T) :-
    random_table(U, T),
    table_function(U, T, F).

:- begin_tests(pos_lattice).

test(constraints_and_connectives, [forall(case(_, U, Seed))]) :-
    random_function(U, F0, T0),
    random_function(U, G, TG),
    random_vars(U, 3, Vs1), random_vars(U, 3, Vs2), random_member(X, U),
    pos_ground(Vs1, F0, R1),
    include(holds(U, Vs1), T0, E1),
    same(U, R1, E1, ground(Seed)),
    pos_iff(X, Vs1, F0, R2),
    include({U, X, Vs1}/[A]>>( holds(U, [X], A) -> holds(U, Vs1, A) ; \+ holds(U, Vs1, A) ), T0, E2),
    same(U, R2, E2, iff(Seed)),
    pos_implies(Vs1, Vs2, F0, R3),
    include({U, Vs1, Vs2}/[A]>>( holds(U, Vs1, A) -> holds(U, Vs2, A) ; true ), T0, E3),
    same(U, R3, E3, implies(Seed)),
    pos_equiv(Vs1, Vs2, F0, R4),
    include({U, Vs1, Vs2}/[A]>>( holds(U, Vs1, A) -> holds(U, Vs2, A) ; \+ holds(U, Vs2, A) ), T0, E4),
    same(U, R4, E4, equiv(Seed)),
    pos_meet(F0, G, R5), ord_intersection(T0, TG, E5), same(U, R5, E5, meet(Seed)),
    pos_join(F0, G, R6), ord_union(T0, TG, E6), same(U, R6, E6, join(Seed)),
    pos_meet_list([F0, G, R3], R7), ord_intersection([T0, TG, E3], E7),
    same(U, R7, E7, meet_list(Seed)),
    pos_join_list([F0, G, R3], R8), ord_union([T0, TG, E3], E8),
    same(U, R8, E8, join_list(Seed)),
    (   ord_subset(T0, TG) -> pos_leq(F0, G) ; \+ pos_leq(F0, G) ),
    (   T0 == TG -> pos_equal(F0, G) ; \+ pos_equal(F0, G) ).

test(terminals_and_empty_lists) :-
    pos_meet_list([], T), pos_top(T),
    pos_join_list([], B), pos_bottom(B),
    pos_entailed(B, [5, 2], [5, 2]), pos_entailed(T, [5, 2], []),
    pos_ground_vars(B, All), numlist(0, 127, All), pos_ground_vars(T, []),
    pos_support(B, []), pos_support(T, []),
    pos_paths(B, []), pos_paths(T, [[]]),
    pos_leq(B, T), \+ pos_leq(T, B),
    pos_iff(3, [], 1, G3), pos_ground([3], 1, G3),   % X = a: X ground
    pos_ground([], 1, T),
    pos_equiv([], [], 1, T).

:- end_tests(pos_lattice).

:- begin_tests(pos_projection).

test(project_forget_below, [forall(case(_, U, Seed))]) :-
    random_function(U, F, T),
    random_vars(U, 4, Live0), Live = [100|Live0],      % a number F does not use is harmless
    pos_project(Live, F, R1),
    project_table(U, Live, T, E1),
    same(U, R1, E1, project(Seed)),
    random_vars(U, 3, Dead),
    pos_forget(Dead, F, R2),
    subtract(U, Dead, Keep2), project_table(U, Keep2, T, E2),
    same(U, R2, E2, forget(Seed)),
    random_member(N, [0, 1, 3, 65, 126, 128]),
    pos_project_below(N, F, R3),
    include({N}/[V]>>(V < N), U, Keep3), project_table(U, Keep3, T, E3),
    same(U, R3, E3, below(Seed)).

test(entailed_support_paths, [forall(case(_, U, Seed))]) :-
    random_function(U, F, T),
    random_vars(U, 4, Vs),
    pos_entailed(F, Vs, G1),
    include({T, U}/[V]>>forall(member(A, T), holds(U, [V], A)), Vs, E1),
    ok(G1 == E1, entailed(Seed)),
    pos_ground_vars(F, G2),
    (   T == [] -> numlist(0, 127, E2) ; include({T, U}/[V]>>forall(member(A, T), holds(U, [V], A)), U, E2) ),
    ok(G2 == E2, ground_vars(Seed)),
    pos_support(F, S),
    include({U, T}/[V]>>( subtract(U, [V], K), project_table(U, K, T, P), P \== T ), U, ES),
    ok(S == ES, support(Seed)),
    pos_paths(F, Paths),
    paths_function(Paths, FP),
    ok(FP == F, paths(Seed)),
    ok(disjoint_paths(Paths), paths_disjoint(Seed)),
    with_output_to(string(Printed), pos_print(F)),
    paths_text(Paths, Text),
    ok(Printed == Text, print(Seed)).

:- end_tests(pos_projection).

ok(Goal, What) :-
    (   call(Goal) -> true ; format(user_error, "~q: ~q fails~n", [What, Goal]), fail ).

paths_function(Paths, F) :-
    foldl([P, F0, F1]>>( foldl(literal, P, 1, C), pos_join(F0, C, F1) ), Paths, 0, F).

literal(V-B, C0, C) :-
    bdd_variable(V, X),
    ( B =:= 1 -> L = X ; bdd_implies(X, 0, L) ),
    bdd_and(C0, L, C).

% bdd_print/1's text: a line "(0 ~1 2)" a path, in the same order, or TRUE or FALSE.
paths_text([], "FALSE") :- !.
paths_text([[]], "TRUE") :- !.
paths_text(Paths, Text) :-
    maplist([P, Line]>>( maplist([V-B, L]>>( B =:= 1 -> format(string(L), "~d", [V])
                                          ; format(string(L), "~~~d", [V]) ), P, Ls),
                         atomic_list_concat(Ls, ' ', Body),
                         format(string(Line), "(~w)~n", [Body]) ),
            Paths, Lines),
    atomic_list_concat(Lines, Text0), atom_string(Text0, Text).

% Two paths of a decision diagram part at some variable, and each names its variables
% in ascending order.
disjoint_paths(Paths) :-
    forall(member(P, Paths), ( pairs_keys(P, Ks), sort(Ks, Ks), length(P, N), length(Ks, N) )),
    forall(( select(P, Paths, Rest), member(Q, Rest) ),
           ( member(V-B, P), member(V-B1, Q), B =\= B1 )).

:- begin_tests(pos_call).

% Callee over 0..N (variable N beyond its arity, to be quantified away); arguments over U,
% exact or fresh; a random F0 over U that the call must leave alone apart from the meet.
test(random_calls, [forall(case(_, U, Seed))]) :-
    random_between(0, 3, N),
    numlist(0, N, CU),
    random_table(CU, CT),
    table_function(CU, CT, Callee),
    length(Args, N),
    maplist({U}/[Arg]>>( random_vars(U, 3, Vs), random_member(Arg, [Vs, Vs, fresh(Vs)]) ), Args),
    random_function(U, F0, T0),
    pos_call(Callee, Args, F0, F),
    include(call_allows(U, N, CT, Args), T0, E),
    same(U, F, E, call(Seed, Args)),
    pos_call_site(Args, Site),
    pos_apply(Site, Callee, F0, F1),
    ok(F1 == F, site(Seed)).

% Caller variables among the top numbers: the temporaries go below them, in the gaps.
test(temporaries_between_caller_variables) :-
    U = [0, 120, 125, 127],
    numlist(0, 3, CU),
    findall(S, between(0, 15, S), All),
    include([S]>>(S mod 3 =\= 1), All, CT),
    table_function(CU, CT, Callee),
    Args = [[125, 127], fresh([120]), [], [0, 127]],
    table_function(U, [0, 3, 6, 9, 12, 15], F0),
    pos_call(Callee, Args, F0, F),
    include(call_allows(U, 4, CT, Args), [0, 3, 6, 9, 12, 15], E),
    same(U, F, E, gaps).

test(terminal_callees) :-
    pos_iff(1, [2], 1, F0),
    pos_call(0, [[1], [2, 3]], F0, B), pos_bottom(B),
    pos_call(1, [[1], [2, 3]], F0, F0),
    pos_call(1, [], F0, F0).

% A site holds no function: it outlives the store.
test(site_across_reset) :-
    pos_call_site([[7, 8], fresh([9])], Site),
    pos_reset,
    pos_iff(0, [1], 1, Callee),
    pos_apply(Site, Callee, 1, F),
    pos_implies([7, 8], [9], 1, F).             % exists t0, t1: (t0 <-> 7 /\ 8), (t1 -> 9), t0 <-> t1

test(call_with_127_arguments) :-
    numlist(0, 126, Vs),
    pos_meet_list([], T), foldl([V, F0, F1]>>pos_ground([V], F0, F1), Vs, T, Callee),
    findall([V], member(V, Vs), Args),
    pos_call(Callee, Args, T, Callee).

% The call pattern: the argument patterns over 0..N-1 that some model of F gives.
test(random_call_patterns, [forall(case(_, U, Seed))]) :-
    random_between(0, 4, N),
    length(Args, N),
    maplist({U}/[Arg]>>( random_vars(U, 3, Vs), random_member(Arg, [Vs, Vs, fresh(Vs)]) ), Args),
    random_function(U, F, T),
    pos_call_pattern(Args, F, P),
    ( N =:= 0 -> CU = [] ; N1 is N - 1, numlist(0, N1, CU) ),
    assignments(CU, Patterns),
    include({U, N, T, Args}/[Pat]>>( member(A, T), call_allows(U, N, [Pat], Args, A) ), Patterns, E),
    same(CU, P, E, pattern(Seed, Args)).

% A call pattern is what pos_call gives back: applying the pattern as the callee's
% function at the same call entails nothing new.
test(pattern_then_call) :-
    pos_iff(3, [4, 5], 1, F0), pos_ground([5], F0, F),
    Args = [[3], [4, 9], fresh([5])],
    pos_call_pattern(Args, F, P),
    pos_call(P, Args, F, F1),
    assertion(pos_equal(F1, F)),
    pos_implies([0], [1], 1, P0), pos_iff(1, [], 1, _),
    pos_call_pattern([[3], [4, 9], fresh([5])], 1, P1),
    pos_call_pattern([[7], [7], []], 1, P2), pos_iff(0, [1], 1, Q2), pos_ground([2], Q2, Q2g),
    assertion(P2 == Q2g),
    pos_call_pattern([[1]], 0, B), pos_bottom(B),
    pos_call_pattern([], F, Top), pos_top(Top),
    P0 \== 0, P1 == 1.

:- end_tests(pos_call).

% call_allows(+U, +N, +CalleeTable, +Args, +A): some pattern of the callee's table over
% 0..N, its variable N free, fits the arguments' groundness in A.
call_allows(U, N, CT, Args, A) :-
    member(P, CT),
    foldl(arg_fits(U, A, P), Args, 0, N).

arg_fits(U, A, P, Arg, I, I1) :-
    I1 is I + 1,
    Bit is (P >> I) /\ 1,
    (   Arg = fresh(Vs)
    ->  ( Bit =:= 0 -> true ; holds(U, Vs, A) )
    ;   ( holds(U, Arg, A) -> Bit =:= 1 ; Bit =:= 0 )
    ).

:- begin_tests(pos_unify).

% Random equations between terms over variables numbered by U, judged by decomposing
% them to Var = Term equations, each Var <-> the variables of Term. That reading is exact
% for finite trees, so cases that unify only as cyclic terms are left to known_unifiers.
test(random_equations, [forall(case(200, _, U, Seed))]) :-
    length(U, K), length(PVs, K),
    pairs_keys_values(Numbering, PVs, U),
    random_term(PVs, 3, T1), random_term(PVs, 3, T2),
    (   ( \+ \+ unify_with_occurs_check(T1, T2) ; T1 \= T2 )
    ->  copy_term(T1-T2, Before),
        random_function(U, F0, T0),
        pos_unify(T1, T2, Numbering, F0, F),
        ok(Before =@= T1-T2, unchanged(Seed)),
        (   T1 \= T2
        ->  E = []
        ;   decompose([T1 = T2], [], Eqs),
            include(models_equations(U, Numbering, Eqs), T0, E)
        ),
        same(U, F, E, unify(Seed, T1 = T2))
    ;   true
    ).

random_term(Vs, D, T) :-
    random_between(0, 9, R),
    (   ( D =:= 0 ; R < 4 )
    ->  random_member(T, [a, b|Vs])
    ;   D1 is D - 1,
        random_member(Name/Ar, [f/1, g/2, g/2, h/3]),
        length(Args, Ar),
        maplist(random_term(Vs, D1), Args),
        T =.. [Name|Args]
    ).

% The known answers, cyclic ones included (X = f(X) makes X a ground rational tree).
test(known_unifiers, [forall(known_unifier(T1, T2, Bindings0))]) :-
    maplist([V-Ws0, V-Ws]>>msort(Ws0, Ws), Bindings0, Bindings),
    pos_mgu(T1, T2, Got),
    ok(Got == Bindings, mgu(T1 = T2)).

test(clash, [fail]) :-
    pos_mgu(f(X, a), f(b, X), _).

test(known_unify_functions) :-
    Num = [X-0, Y-1, Z-2],
    pos_unify(X, f(X), Num, 1, F1), pos_ground([0], 1, F1),
    pos_unify(f(X, Y), f(g(Y), X), Num, 1, F2), pos_ground([0, 1], 1, F2),
    pos_unify(f(X), g(X), Num, 1, F3), pos_bottom(F3),
    pos_unify(X, Y, [X-0, Y-1, X-5], 1, F4), pos_meet_list([], T),
    pos_iff(0, [1], T, G4a), pos_iff(0, [5], G4a, G4), F4 == G4,   % X numbered twice: 0 <-> 5
    pos_unify(a, a, [], 1, T),
    pos_unify(f(X, Z), f(Y, Z), Num, 1, F5), pos_iff(0, [1], 1, F5).

test(attributes_are_ignored) :-
    freeze(X, throw(woken)), freeze(Y, throw(woken)),
    pos_mgu(X, f(Y), B), B == [X-[Y]],
    pos_unify(X, a, [X-0], 1, F), pos_ground([0], 1, F),
    var(X), var(Y).

:- end_tests(pos_unify).

known_unifier(X, Y, [Y-[X]]).                 % the first variable stands for the class
known_unifier(f(X, Y), f(Y, X), [Y-[X]]).
known_unifier(f(X, Y), f(a, Z), [X-[], Z-[Y]]).
known_unifier(X, f(X), [X-[]]).
known_unifier(f(X, Y), f(g(Y), g(X)), [X-[], Y-[]]).
known_unifier(f(X, g(Y, Z)), f(W, W), [X-[Y, Z], W-[Y, Z]]).
known_unifier(p(X, X, Y), p(Y, a, W), [X-[], Y-[], W-[]]).
known_unifier(f(X, X), f(Y, g(Z)), [X-[Z], Y-[Z]]).

decompose([], Eqs, Eqs).
decompose([S = T|Rest], Acc, Eqs) :-
    (   var(S) -> decompose(Rest, [S-T|Acc], Eqs)
    ;   var(T) -> decompose(Rest, [T-S|Acc], Eqs)
    ;   S =.. [N|As], T =.. [N|Bs], length(As, L), length(Bs, L),
        maplist([A, B, A = B]>>true, As, Bs, New),
        append(New, Rest, Rest1),
        decompose(Rest1, Acc, Eqs)
    ).

models_equations(U, Numbering, Eqs, A) :-
    forall(member(V-T, Eqs),
           (   number_of(Numbering, V, NV),
               term_variables(T, TVs), maplist(number_of(Numbering), TVs, Ns),
               ( holds(U, [NV], A) -> holds(U, Ns, A) ; \+ holds(U, Ns, A) )
           )).

number_of(Numbering, V, N) :- member(W-N, Numbering), W == V, !.

:- begin_tests(pos_fixpoints).

% append([], L, L).
% append([H|T], L, [H|R]) :- append(T, L, R).
append_step(App, Next) :-
    pos_top(Top),
    pos_unify(A0-A1-A2, []-L-L, [A0-0, A1-1, A2-2, L-3], Top, C1),
    pos_project_below(3, C1, S1),
    pos_unify(B0-B1-B2, [H|T]-L2-[H|R], [B0-0, B1-1, B2-2, H-3, T-4, L2-5, R-6], Top, C2),
    pos_call(App, [[4], [5], [6]], C2, C3),
    pos_forget([4, 5, 6], C3, C4),
    pos_project_below(3, C4, S2),
    pos_join_list([App, S1, S2], Next).

% nrev([], []).
% nrev([H|T], R) :- nrev(T, RT), append(RT, [H], R).
% X, R = 0, 1; H, T, RT = 2, 3, 4; T is dead after the first call.
nrev_step(App, Rev, Next) :-
    pos_top(Top),
    pos_ground([0, 1], Top, S1),
    pos_unify(A0, [H|T], [A0-0, H-2, T-3], Top, C1),
    pos_call(Rev, [[3], [4]], C1, C2),       % nrev(T, RT), RT = 4
    pos_forget([3], C2, C3),
    pos_call(App, [[4], [2], [1]], C3, C4),  % append(RT, [H], R): [H] is ground iff H is
    pos_project([0, 1], C4, S2),
    pos_join_list([Rev, S1, S2], Next).

fixpoint(Step, F0, F, N0, N) :-
    call(Step, F0, F1),
    N1 is N0 + 1,
    ( pos_equal(F1, F0) -> F = F0, N = N1 ; fixpoint(Step, F1, F, N1, N) ).

test(append_z_iff_x_and_y) :-
    pos_bottom(B),
    fixpoint(append_step, B, App, 0, Rounds),
    pos_iff(2, [0, 1], 1, Want),
    assertion(pos_equal(App, Want)),
    assertion(Rounds =:= 3),
    pos_paths(App, Paths),
    assertion(Paths == [[0-1, 1-1, 2-1], [0-1, 1-0, 2-0], [0-0, 2-0]]),
    pos_ground([0, 1], App, Called), pos_entailed(Called, [0, 1, 2], G),
    assertion(G == [0, 1, 2]).

test(nrev_x_iff_r) :-
    pos_bottom(B),
    fixpoint(append_step, B, App, 0, _),
    fixpoint(nrev_step(App), B, Rev, 0, _),
    pos_iff(0, [1], 1, Want),
    assertion(pos_equal(Rev, Want)).

:- end_tests(pos_fixpoints).

:- begin_tests(pos_pldoc).

test(every_export_documented, true(Undocumented-Wrong == []-[])) :-
    pldoc_coverage(bdds_pos, Undocumented, Wrong).

:- end_tests(pos_pldoc).

:- begin_tests(pos_errors).

test(bad_input, [forall(bad_call(Goal, Formal, PI))]) :-
    catch(( Goal, Result = succeeded ), error(F, context(C, _)), Result = F-C),
    (   Formal == succeeded -> ok(Result == succeeded, Goal) ; ok(Result =@= Formal-PI, Goal) ).

% Apart: plunit cannot record a test whose name holds a cyclic term.
test(cyclic_list, [error(type_error(list, L), context(pos_ground/3, _))]) :-
    L = [1|L],
    pos_ground(L, 1, _).

:- end_tests(pos_errors).

many(N, Vs) :- N1 is N - 1, numlist(0, N1, Vs).

bad_call(pos_ground([1, _], 1, _), instantiation_error, pos_ground/3).
bad_call(pos_ground([1|_], 1, _), instantiation_error, pos_ground/3).
bad_call(pos_ground(foo, 1, _), type_error(list, foo), pos_ground/3).
bad_call(pos_iff(x, [1], 1, _), type_error(integer, x), pos_iff/4).
bad_call(pos_iff(1, [128], 1, _), domain_error(bdd_variable, 128), pos_iff/4).
bad_call(pos_implies([-1], [], 1, _), domain_error(bdd_variable, -1), pos_implies/4).
bad_call(pos_equiv([1], [a], 1, _), type_error(integer, a), pos_equiv/4).
bad_call(pos_project([200], 1, _), domain_error(bdd_variable, 200), pos_project/3).
bad_call(pos_forget([1.0], 1, _), type_error(integer, 1.0), pos_forget/3).
bad_call(pos_project_below(129, 1, _), domain_error(between(0, 128), 129), pos_project_below/3).
bad_call(pos_entailed(1, [x], _), type_error(integer, x), pos_entailed/3).
bad_call(pos_unify(X, Y, [X-0], 1, _), existence_error(variable_number, Y), pos_unify/5).
bad_call(pos_unify(_, a, [a-0], 1, _), domain_error(variable_number_pair, a-0), pos_unify/5).
bad_call(pos_unify(X, a, [X-300], 1, _), domain_error(bdd_variable, 300), pos_unify/5).
bad_call(pos_call(1, [[1], foo], 1, _), domain_error(pos_argument, foo), pos_call/4).
bad_call(pos_call(1, [[1], _], 1, _), instantiation_error, pos_call/4).
bad_call(pos_call(1, [fresh([x])], 1, _), type_error(integer, x), pos_call/4).
bad_call((length(A, 128), maplist(=([0]), A), pos_call(1, A, 1, _)),
         representation_error(pos_variables), pos_call/4).
bad_call((many(128, Vs), pos_call(1, [Vs, [0, 1]], 1, _)),       % 128 named + 2 temporaries
         representation_error(pos_variables), pos_call/4).
bad_call((many(127, Vs), pos_call(1, [Vs, [0, 1]], 1, _)),       % 127 named + 2 temporaries
         representation_error(pos_variables), pos_call/4).
bad_call((many(126, Vs), pos_call(1, [Vs, [0, 1]], 1, _)), succeeded, _).   % exactly 128
bad_call(pos_call_site([[1], foo], _), domain_error(pos_argument, foo), pos_call_site/2).
bad_call(pos_apply(foo, 1, 1, _), domain_error(pos_call_site, foo), pos_apply/4).
bad_call((many(127, Vs), pos_meet_list([], T), pos_ground(Vs, T, F), pos_call_pattern([[0], [1]], F, _)),
         representation_error(pos_variables), pos_call_pattern/3).   % 127 used + 2 temporaries
bad_call((many(126, Vs), pos_meet_list([], T), pos_ground(Vs, T, F), pos_call_pattern([[0], [1]], F, _)),
         succeeded, _).
bad_call(pos_call_pattern([foo], 1, _), domain_error(pos_argument, foo), pos_call_pattern/3).
bad_call(pos_meet(1, 12345, _), domain_error(bdd, 12345), bdd_and/3).
