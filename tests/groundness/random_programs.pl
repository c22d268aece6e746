% Random small programs for the naive-evaluator comparison: three predicates of arity
% 0..3, one to three clauses each, heads and bodies over six variables, with calls,
% unifications, the built-ins naive_pos knows, disjunction, if-then-else, negation and
% findall nested two deep. Equations whose unification would build a cyclic term are not
% generated (the two evaluators may read those differently and both soundly).

:- module(random_programs, [random_program/2, write_program/2]).
:- use_module(library(random)).
:- use_module(library(lists)).
:- use_module(library(apply)).

%!  random_program(+Seed, -Clauses) is det.
random_program(Seed, Clauses) :-
    set_random(seed(Seed)),
    Names = [p, q, r],
    maplist([N, N/A]>>random_between(0, 3, A), Names, Preds),
    foldl(pred_clauses(Preds), Preds, [], Rev),
    reverse(Rev, Clauses).

pred_clauses(Preds, N/A, C0, C) :-
    random_between(1, 3, K),
    numlist(1, K, Is),
    foldl(one_clause(Preds, N/A), Is, C0, C).

one_clause(Preds, N/A, _, C0, [Clause|C0]) :-
    length(Vars, 6),
    length(Args, A),
    maplist(term(Vars, 2), Args),
    H =.. [N|Args],
    random_between(0, 3, NG),
    length(Goals, NG),
    maplist(goal(Preds, Vars, 2), Goals),
    list_conj(Goals, B),
    Clause = (H :- B).

list_conj([], true).
list_conj([G], G) :- !.
list_conj([G|Gs], (G, B)) :- list_conj(Gs, B).

var_of(Vars, V) :- random_member(V, Vars).

term(Vars, D, T) :-
    random_between(1, 100, R),
    (   ( R =< 50 ; D =:= 0 ), R =< 80 -> var_of(Vars, T)
    ;   R =< 65 -> random_member(T, [a, b, []])
    ;   R =< 70 -> random_between(0, 2, T)
    ;   D1 is D - 1,
        random_member(F, [f/1, g/2, '[|]'/2]),
        F = Name/Ar, length(As, Ar), maplist(term(Vars, D1), As),
        T =.. [Name|As]
    ).

goal(Preds, Vars, D, G) :-
    random_between(1, 100, R),
    (   R =< 30 -> random_member(N/A, Preds), length(As, A),
                   maplist(term(Vars, 1), As), G =.. [N|As]
    ;   R =< 42 -> equation(Vars, G)
    ;   R =< 46 -> var_of(Vars, X), var_of(Vars, Y), G = (X == Y)
    ;   R =< 50 -> var_of(Vars, X), term(Vars, 1, T), G = (X is T + 1)
    ;   R =< 54 -> term(Vars, 1, T), random_member(P, [atom, integer, var]), G =.. [P, T]
    ;   R =< 58 -> term(Vars, 1, T), var_of(Vars, X), var_of(Vars, Y), G = functor(T, X, Y)
    ;   R =< 62 -> term(Vars, 1, T), var_of(Vars, X), G = arg(1, T, X)
    ;   R =< 65 -> term(Vars, 1, T), var_of(Vars, X), G = (T =.. X)
    ;   R =< 70 -> term(Vars, 1, T), term(Vars, 1, U), G = copy_term(T, U)
    ;   R =< 72 -> var_of(Vars, X), var_of(Vars, Y), G = length(X, Y)
    ;   R =< 74 -> random_member(G, [true, fail])
    ;   D =:= 0 -> G = true
    ;   D1 is D - 1,
        (   R =< 80 -> goal(Preds, Vars, D1, G1), goal(Preds, Vars, D1, G2), G = (G1 ; G2)
        ;   R =< 86 -> goal(Preds, Vars, D1, G1), goal(Preds, Vars, D1, G2),
                       goal(Preds, Vars, D1, G3), G = (G1 -> G2 ; G3)
        ;   R =< 90 -> goal(Preds, Vars, D1, G1), G = (\+ G1)
        ;   goal(Preds, Vars, D1, G1), term(Vars, 1, T), var_of(Vars, L),
            G = findall(T, G1, L)
        )
    ).

equation(Vars, G) :-
    term(Vars, 2, T1), term(Vars, 2, T2),
    (   \+ \+ T1 = T2, \+ unify_with_occurs_check(T1, T2)
    ->  equation(Vars, G)
    ;   G = (T1 = T2)
    ).

write_program(File, Clauses) :-
    setup_call_cleanup(open(File, write, Out),
                       forall(member(C, Clauses), portray_clause(Out, C)),
                       close(Out)).
