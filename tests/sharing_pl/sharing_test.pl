% library(bdds_sharing) against the explicit families of families.pl: every operation on
% random families, variables and calls over two universes, the small numbers and a spread
% one that reaches the top numbers the calls take their temporaries from; chains of
% unifications, so that closures of results (not only of random families) are judged;
% unifications of terms and the fixpoints of append/3 and nrev/2 by hand; the errors.
% BDDS_SEED=N changes the first seed, which is printed; a failure prints its seed.

:- module(sharing_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(ordsets)).
:- use_module(library(yall)).     % lambdas share only what they declare ({Free}/[X]>>Goal)
:- use_module(library(random)).
:- use_module(library(bdds)).
:- use_module(library(bdds_sharing)).
:- use_module(families).
:- use_module('../swi/pldoc_coverage').

universe(small, [0, 1, 2, 3, 4]).
universe(spread, [2, 64, 125, 126, 127]).

first_seed(S) :-
    (   getenv('BDDS_SEED', E), atom_number(E, S0), integer(S0) -> S = S0 ; S = 1 ).

:- initialization(( first_seed(S), format(user_error, "sharing tests: first seed ~d (BDDS_SEED)~n", [S]) )).

% case(-U, -Seed) is nondet: 60 random cases in each universe.
case(U, Seed) :-
    universe(_, U),
    first_seed(S0), S1 is S0 + 59,
    between(S0, S1, Seed),
    set_random(seed(Seed)).

% same(+F, +Family, +What): F is the function of Family, or say which case failed.
same(F, Family, What) :-
    family_function(Family, G),
    (   F == G
    ->  true
    ;   format(user_error, "~q: got ~q, want ~q (~q)~n", [What, F, G, Family]),
        fail
    ).

random_family_function(U, S, F) :-
    random_family(U, S),
    family_function(S, F).

% X = t with t's variables Ts: now and then X among them, or t just X.
random_equation(U, X, Ts) :-
    random_member(X, U),
    random_vars(U, 3, Ts0),
    random(R),
    (   R < 0.1 -> Ts = [X] ; R < 0.25 -> ord_add_element(Ts0, X, Ts) ; Ts = Ts0 ).

:- begin_tests(sharing_operations).

test(amgu_chains, [forall(case(U, Seed))]) :-
    random_family_function(U, S0, F0),
    foldl({U, Seed}/[_, S-F, S1-F1]>>( random_equation(U, X, Ts),
                                        sh_amgu(X, Ts, F, F1), f_amgu(X, Ts, S, S1),
                                        same(F1, S1, amgu(Seed, X, Ts, S)) ),
          [1, 2, 3], S0-F0, _).

% A family where the variables Fresh are free and unaliased: each in no group but its
% own singleton (none of them in bottom).
fresh_family(U, Fresh, S, F) :-
    random_family(U, S0),
    maplist({Fresh}/[G, H]>>ord_subtract(G, Fresh, H), S0, S1),
    maplist([V, [V]]>>true, Fresh, Singles),
    ( S0 == [] -> S = [] ; append(S1, Singles, S2), sort(S2, S) ),
    family_function(S, F).

% Unifications and shares told which variables are fresh give what they give untold.
test(amgu_share_told_fresh, [forall(case(U, Seed))]) :-
    random_vars(U, 3, Fresh), fresh_family(U, Fresh, S, F),
    random_member(X, U), random_vars(U, 3, Ts0),
    ( random(R0), R0 < 0.5 -> ord_union(Ts0, Fresh, Ts) ; Ts = Ts0 ),
    sh_amgu(X, Ts, Fresh, F, A), f_amgu(X, Ts, S, AS), same(A, AS, amgu_fresh(Seed, X, Ts, Fresh, S)),
    sh_share(Ts, Fresh, F, B), f_call([[], [0]], [Ts], S, BS), same(B, BS, share_fresh(Seed, Ts, Fresh, S)).

% The fresh route against its own definition, and never less precise than the amgu.
test(bind_fresh, [forall(case(U, Seed))]) :-
    random_member(X, U), fresh_family(U, [X], S, F),
    random_vars(U, 3, Ts0), ord_del_element(Ts0, X, Ts),
    sh_bind_fresh(X, Ts, F, R), f_bind_fresh(X, Ts, S, RS), same(R, RS, bind_fresh(Seed, X, Ts, S)),
    f_amgu(X, Ts, S, JL), assertion(ord_subset(RS, JL)),
    sh_bind_fresh(X, [X|Ts], F, R1), sh_amgu(X, [X|Ts], F, A1), assertion(R1 == A1).

% Chains of bindings where the fresh variables are those of no group but their own:
% the fresh route where the equation allows it, the amgu elsewhere, never above the amgu.
test(amgu_list_fresh, [forall(case(U, Seed))]) :-
    random_vars(U, 3, Fresh), fresh_family(U, Fresh, S0, F0),
    length(Eqs, 3), maplist({U}/[X-Ts]>>random_equation(U, X, Ts), Eqs),
    sh_amgu_list(Eqs, Fresh, F0, R), sh_amgu_list(Eqs, F0, A),
    foldl(fresh_step, Eqs, Fresh-S0, _-RS),
    same(R, RS, amgu_list_fresh(Seed, Eqs, Fresh, S0)),
    assertion(sh_leq(R, A)).

fresh_step(X-Ts, Fr0-T0, Fr-T) :-
    (   ord_memberchk(X, Fr0), \+ ord_memberchk(X, Ts) -> f_bind_fresh(X, Ts, T0, T)
    ;   f_amgu(X, Ts, T0, T)
    ),
    ord_subtract(Fr0, Ts, Fr1), ord_del_element(Fr1, X, Fr).

test(project_join_order, [forall(case(U, Seed))]) :-
    random_family_function(U, S, F),
    random_family_function(U, S2, F2),
    random_vars(U, 4, Live),
    sh_project(Live, F, P), f_project(Live, S, PS), same(P, PS, project(Seed, Live)),
    ord_subtract(U, Live, Dead), sh_forget(Dead, F, P1), assertion(P1 == P),
    random_member(N, [0, 1, 3, 5, 65, 126, 127, 128]),
    sh_project_below(N, F, B), include({N}/[V]>>(V < N), U, Below),
    f_project(Below, S, BS), same(B, BS, project_below(Seed, N)),
    sh_join(F, F2, J), ord_union(S, S2, JS), same(J, JS, join(Seed)),
    sh_join_list([F, F2, P], JL), ord_union([S, S2, PS], JLS), same(JL, JLS, join_list(Seed)),
    sh_join_list([], Bot), sh_bottom(Bot),
    (   ord_subset(S, S2) -> sh_leq(F, F2) ; \+ sh_leq(F, F2) ),
    (   S == S2 -> sh_equal(F, F2) ; \+ sh_equal(F, F2) ).

% Letting go of variables early, as the analyser does after their last use, changes no
% later result: unifications, shares and calls that do not name them commute with it.
test(forget_commutes, [forall(case(U, Seed))]) :-
    random_family_function(U, _, F),
    random_vars(U, 2, Dead), ord_subtract(U, Dead, Rest),
    (   Rest == [] -> true
    ;   random_member(X, Rest), random_vars(Rest, 3, Ts),
        sh_forget(Dead, F, F0), sh_amgu(X, Ts, F0, A0),
        sh_amgu(X, Ts, F, A1), sh_forget(Dead, A1, A2),
        assertion(A0-Seed == A2-Seed),
        sh_share(Ts, F0, B0), sh_share(Ts, F, B1), sh_forget(Dead, B1, B2),
        assertion(B0-Seed == B2-Seed),
        sh_init([0, 1], C), maplist([V, [V]]>>true, [X|Ts], Args0), length(Args0, K),
        ( K >= 2 -> Args0 = [A, B|_], Args = [A, B] ; Args = [[X], []] ),
        sh_call(C, Args, F0, C0), sh_call(C, Args, F, C1), sh_forget(Dead, C1, C2),
        assertion(C0-Seed == C2-Seed)
    ).

test(groups_and_questions, [forall(case(U, Seed))]) :-
    random_family_function(U, S, F),
    sh_groups(F, Gs), exclude(==([]), S, Want),
    assertion(Gs == Want),
    sh_from_groups(Want, F1),
    (   S == [] -> true ; same(F1, S, from_groups(Seed)) ),
    forall(member(V, U),
           (   \+ ( member(G, S), ord_memberchk(V, G) )
           ->  assertion(sh_ground(F, V))
           ;   assertion(\+ sh_ground(F, V))
           )),
    include({S}/[V]>>( \+ ( member(G, S), ord_memberchk(V, G) ) ), U, Ground),
    reverse(U, RU), sh_ground_vars(F, RU, G1), reverse(Ground, RG), assertion(G1 == RG),
    forall(( member(X, U), member(Y, U) ),
           (   \+ ( member(G, S), ord_memberchk(X, G), ord_memberchk(Y, G) )
           ->  assertion(sh_independent(F, X, Y))
           ;   assertion(\+ sh_independent(F, X, Y))
           )).

test(calls_and_patterns, [forall(case(U, Seed))]) :-
    random_family_function(U, S, F),
    random_between(0, 3, N), Top is N - 1, findall(I, between(0, Top, I), Args0),
    (   N =:= 0 -> C = [[]] ; random_family(Args0, C) ),
    family_function(C, FC),
    length(Args, N), maplist({U}/[A]>>random_vars(U, 2, A), Args),
    sh_call(FC, Args, F, R), f_call(C, Args, S, RS), same(R, RS, call(Seed, C, Args)),
    sh_call_pattern(Args, F, P), f_call_pattern(Args, S, PS), same(P, PS, call_pattern(Seed, Args)),
    random_vars(U, 3, Vs), sh_share(Vs, F, Sh), f_call([[], [0]], [Vs], S, ShS), same(Sh, ShS, share(Seed, Vs)).

% A callee that holds every set of its arguments is one closure over all of them.
test(calls_top, [forall(case(U, Seed))]) :-
    random_vars(U, 3, Fresh), fresh_family(U, Fresh, S, F),
    random_between(1, 3, N), Top is N - 1, numlist(0, Top, Args0),
    sh_top(Args0, FC), sh_groups(FC, C0), C = [[]|C0],
    length(Args, N), maplist({U, Fresh}/[A]>>random_arg(U, Fresh, A), Args),
    findall(I, ( nth1(I, Args, [V]), ord_memberchk(V, Fresh) ), FreshArgs),
    sh_call(FC, Args, FreshArgs, F, R), f_call(C, Args, FreshArgs, S, RS),
    same(R, RS, call_top(Seed, Args, FreshArgs, S)),
    sh_call(FC, Args, F, R1), f_call(C, Args, S, RS1), same(R1, RS1, call_top(Seed, Args, S)).

% Arguments that are a fresh variable of the caller alone (outputs) bound exactly.
test(calls_fresh, [forall(case(U, Seed))]) :-
    random_vars(U, 3, Fresh), fresh_family(U, Fresh, S, F),
    random_between(1, 3, N), Top is N - 1, numlist(0, Top, Args0),
    random_family(Args0, C), family_function(C, FC),
    length(Args, N), maplist({U, Fresh}/[A]>>random_arg(U, Fresh, A), Args),
    findall(I, ( nth1(I, Args, [V]), ord_memberchk(V, Fresh) ), FreshArgs),
    sh_call(FC, Args, FreshArgs, F, R), f_call(C, Args, FreshArgs, S, RS),
    same(R, RS, call_fresh(Seed, C, Args, FreshArgs, S)),
    sh_call(FC, Args, F, A), assertion(sh_leq(R, A)).

% Half the time one fresh variable alone (it may be met twice), else any variables.
random_arg(U, Fresh, A) :-
    (   Fresh \== [], random(R), R < 0.5 -> random_member(V, Fresh), A = [V] ; random_vars(U, 2, A) ).


test(init_top_extend, [forall(case(U, Seed))]) :-
    random_vars(U, 4, Vs), random_vars(U, 4, Ws),
    sh_init(Vs, I), maplist([V, [V]]>>true, Vs, Singles), sort([[]|Singles], IS),
    same(I, IS, init(Seed, Vs)),
    sh_top(Vs, T), findall(G, ( foldl([V, G0, G1]>>( G1 = G0 ; G1 = [V|G0] ), Vs, [], G2), sort(G2, G) ), TS0),
    sort(TS0, TS), same(T, TS, top(Seed, Vs)),
    random_family_function(U, S, F),
    sh_extend(Ws, F, E), maplist([W, [W]]>>true, Ws, More),
    (   S == [] -> ES = [] ; append(S, More, ES0), sort(ES0, ES) ),
    same(E, ES, extend(Seed, Ws)).

% Every list of variables is read as a set: order, repeats and length do not matter.
test(lists_as_sets, [forall(case(U, _Seed))]) :-
    random_family_function(U, _, F),
    random_vars(U, 4, Vs), reverse(Vs, R), append([R, Vs, R], Messy),
    random_member(X, U), length(Long, 300), maplist({Vs}/[V]>>( Vs == [] -> V = 0 ; random_member(V, Vs) ), Long),
    ( Vs == [] -> Ts = [0] ; Ts = Vs ),
    sh_top(Messy, T1), sh_top(Vs, T2), assertion(T1 == T2),
    sh_init(Messy, I1), sh_init(Vs, I2), assertion(I1 == I2),
    sh_project(Messy, F, P1), sh_project(Vs, F, P2), assertion(P1 == P2),
    sh_amgu(X, Long, F, A1), sh_amgu(X, Ts, F, A2), assertion(A1 == A2),
    sh_call(F, [Long], F, C1), sh_call(F, [Ts], F, C2), assertion(C1 == C2).

:- end_tests(sharing_operations).

:- begin_tests(sharing_unify).

% Over X-0, Y-1, Z-2, W-3, all four free and independent to begin with.
unification(X, f(Y, Z), [X-0, Y-1, Z-2], [[0, 1], [0, 1, 2], [0, 2], [3]]).
unification(f(X, X), f(Y, Z), [X-0, Y-1, Z-2], [[0, 1, 2], [3]]).
unification(X, a, [X-0], [[1], [2], [3]]).
unification(f(X), g(Y), [X-0, Y-1], bottom).
unification(X, f(X), [X-0], [[1], [2], [3]]).
unification(a, a, [], [[0], [1], [2], [3]]).
unification(f(X, Y), f(Z, Z), [X-0, Y-1, Z-2], [[0, 1, 2], [3]]).
unification(f(X, g(Y)), f(g(Z), W), [X-0, Y-1, Z-2, W-3], [[0, 2], [1, 3]]).

test(terms, [forall(unification(T1, T2, Numbering, Want))]) :-
    sh_init([0, 1, 2, 3], I),
    sh_unify(T1, T2, Numbering, I, S),
    (   Want == bottom
    ->  assertion(sh_bottom(S)), assertion(\+ sh_equations(T1, T2, Numbering, _))
    ;   sh_groups(S, Gs), assertion(Gs == Want),
        sh_equations(T1, T2, Numbering, Eqs), sh_amgu_list(Eqs, I, S1), assertion(S1 == S)
    ).

% The same unifications with every variable fresh: exact, no closure (X = f(Y, Z) does
% not make Y and Z share), and one run-time variable for f(X, X) = f(Y, Z) all the same.
fresh_unification(X, f(Y, Z), [X-0, Y-1, Z-2], [[0, 1], [0, 2], [3]]).
fresh_unification(f(X, X), f(Y, Z), [X-0, Y-1, Z-2], [[0, 1, 2], [3]]).
fresh_unification(f(X, Y), f(Z, Z), [X-0, Y-1, Z-2], [[0, 1, 2], [3]]).
fresh_unification(f(X, g(Y)), f(g(Z), W), [X-0, Y-1, Z-2, W-3], [[0, 2], [1, 3]]).
fresh_unification(f(Y, X), f(Z, g(Y, Z)), [X-0, Y-1, Z-2], [[0, 1, 2], [3]]).
fresh_unification(X, a, [X-0], [[1], [2], [3]]).
fresh_unification(f(X), g(Y), [X-0, Y-1], bottom).

test(terms_fresh, [forall(fresh_unification(T1, T2, Numbering, Want))]) :-
    sh_init([0, 1, 2, 3], I),
    sh_unify(T1, T2, Numbering, [0, 1, 2, 3], I, S),
    (   Want == bottom
    ->  assertion(sh_bottom(S))
    ;   sh_groups(S, Gs), assertion(Gs == Want),
        sh_unify(T1, T2, Numbering, I, A), assertion(sh_leq(S, A)),
        sh_equations(T1, T2, Numbering, Eqs), sh_amgu_list(Eqs, [3, 2, 1, 0], I, S1), assertion(S1 == S)
    ).

% X = f(Y, Y) with Y fresh and X not unifies two parts of X, which may merge two of X's
% run-time variables: the amgu, not Y's fresh route (which would drop the group of both).
test(fresh_only_on_the_left) :-
    sh_from_groups([[0, 2], [0, 3], [1]], S0),
    sh_unify(X, f(Y, Y), [X-0, Y-1], [1], S0, S), sh_unify(X, f(Y, Y), [X-0, Y-1], S0, A),
    assertion(S == A),
    sh_groups(S, Gs), assertion(memberchk([0, 1, 2, 3], Gs)).

test(numbered_twice) :-
    sh_init([0, 1, 2, 3], I),
    sh_unify(X, Z, [X-0, X-1, Z-2], I, S),
    sh_groups(S, Gs),
    assertion(Gs == [[0, 1, 2], [3]]).

:- end_tests(sharing_unify).

:- begin_tests(sharing_fixpoints).

% append([], L, L).
% append([H|T], L, [H|R]) :- append(T, L, R).
append_step(App, Next) :-
    sh_init([0, 1, 2, 3], E1),
    sh_unify(A0-A1-A2, []-L-L, [A0-0, A1-1, A2-2, L-3], E1, C1),
    sh_project_below(3, C1, S1),
    sh_init([0, 1, 2, 3, 4, 5, 6], E2),
    sh_unify(B0-B1-B2, [H|T]-L2-[H|R], [B0-0, B1-1, B2-2, H-3, T-4, L2-5, R-6], E2, C2),
    sh_call(App, [[4], [5], [6]], C2, C3),
    sh_project_below(3, C3, S2),
    sh_join_list([App, S1, S2], Next).

% nrev([], []).
% nrev([H|T], R) :- nrev(T, RT), append(RT, [H], R).
nrev_step(App, Rev, Next) :-
    sh_init([0, 1], E1),
    sh_unify(A0-A1, []-[], [A0-0, A1-1], E1, C1),
    sh_project_below(2, C1, S1),
    sh_init([0, 1, 2, 3, 4, 5], E2),
    sh_unify(B0-B1, [H|T]-R, [B0-0, B1-1, H-2, T-3, R-4], E2, C2),
    sh_call(Rev, [[3], [5]], C2, C3),
    sh_call(App, [[5], [2], [4]], C3, C4),
    sh_project_below(2, C4, S2),
    sh_join_list([Rev, S1, S2], Next).

fixpoint(Step, S0, S) :-
    call(Step, S0, S1),
    (   sh_equal(S1, S0) -> S = S0 ; fixpoint(Step, S1, S) ).

test(append) :-
    sh_bottom(B),
    fixpoint(append_step, B, App),
    sh_groups(App, Gs),
    assertion(Gs == [[0, 1, 2], [0, 2], [1, 2]]),
    assertion(\+ sh_independent(App, 0, 1)),
    % called with two independent lists, the third shares with both and they stay apart
    sh_init([0, 1, 2], E), sh_amgu(0, [], E, G0),
    sh_call(App, [[0], [1], [2]], G0, After), sh_groups(After, AGs),
    assertion(AGs == [[1, 2]]).

test(nrev) :-
    sh_bottom(B),
    fixpoint(append_step, B, App),
    fixpoint(nrev_step(App), B, Rev),
    sh_groups(Rev, Gs),
    assertion(Gs == [[0, 1]]).

:- end_tests(sharing_fixpoints).

:- begin_tests(sharing_pldoc).

test(every_export_documented, true(Undocumented-Wrong == []-[])) :-
    pldoc_coverage(bdds_sharing, Undocumented, Wrong).

:- end_tests(sharing_pldoc).

:- begin_tests(sharing_errors).

bad_call(sh_amgu(a, [1], 1, _), type_error(integer, a), sh_amgu/4).
bad_call(sh_amgu(0, [200], 1, _), domain_error(bdd_variable, 200), sh_amgu/4).
bad_call(sh_amgu(_, [], 1, _), instantiation_error, sh_amgu/4).
bad_call(sh_top([1|_], _), instantiation_error, sh_top/2).
bad_call(sh_top(foo, _), type_error(list, foo), sh_top/2).
bad_call(sh_init([-1], _), domain_error(bdd_variable, -1), sh_init/2).
bad_call(sh_call(1, [[0]|x], 1, _), type_error(list, [[0]|x]), sh_call/4).
bad_call(sh_call(1, [[x]], 1, _), type_error(integer, x), sh_call/4).
bad_call(sh_unify(X, _, [X-0], 1, _), existence_error(variable_number, _), sh_unify/5).
bad_call(sh_unify(_, a, [foo], 1, _), domain_error(variable_number_pair, foo), sh_unify/5).
bad_call(sh_equations(_, a, [_-x], _), type_error(integer, x), sh_equations/4).
bad_call(sh_project_below(129, 1, _), domain_error(between(0, 128), 129), sh_project_below/3).
bad_call(sh_project_below(a, 1, _), type_error(integer, a), sh_project_below/3).
bad_call(sh_amgu_list([foo], 1, _), domain_error(sharing_equation, foo), sh_amgu_list/3).
bad_call(sh_amgu_list([], [x], 1, _), type_error(integer, x), sh_amgu_list/4).
bad_call(sh_call(1, [[0]], [a], 1, _), type_error(integer, a), sh_call/5).
bad_call(sh_call(1, [[0]], [_], 1, _), instantiation_error, sh_call/5).
bad_call(sh_bind_fresh(0, [128], 1, _), domain_error(bdd_variable, 128), sh_bind_fresh/4).
bad_call(sh_unify(_, a, [], [_], 1, _), instantiation_error, sh_unify/6).
bad_call(sh_from_groups([[0], [a]], _), type_error(integer, a), sh_from_groups/2).
bad_call(sh_independent(1, 0, 128), domain_error(bdd_variable, 128), sh_independent/3).
bad_call(( numlist(1, 127, All), sh_top(All, T), sh_init([0, 1], C), sh_call(C, [[1], [2]], T, _) ),
         representation_error(sharing_variables), sh_call/4).
bad_call(( numlist(1, 127, All), sh_top(All, T), sh_call_pattern([[1]], T, _) ),
         representation_error(sharing_variables), sh_call_pattern/3).

test(bad_input, [forall(bad_call(Goal, Formal, PI))]) :-
    catch(( Goal, Result = succeeded ), error(F, context(C, _)), Result = F-C),
    assertion(subsumes_term(Formal-PI, Result)).

test(no_live_reference, [error(domain_error(bdd, 4294967295), _)]) :-
    sh_amgu(0, [1], 4294967295, _).

:- end_tests(sharing_errors).
