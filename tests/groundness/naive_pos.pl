% A naive Pos groundness evaluator by truth tables, written apart from the analyser and
% using no BDDs, to judge it. A predicate's function is the set of its success patterns:
% integers whose bit i-1 says "argument i is ground". A clause is evaluated over every
% assignment of its variables (ground or not), filtered goal by goal: an equation through
% its most general unifier (X <-> the variables of X's binding), a call through the
% callee's table. The program's tables start empty and are recomputed, all at once, until
% none changes. It knows only the built-ins the test programs use (see goal/4); any
% other goal filters nothing. Clauses should keep to a dozen variables or so.

:- module(naive_pos, [naive_analyse/2]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(pairs)).

%!  naive_analyse(+File, -Tables) is det.
%   Tables: Name/Arity-Patterns pairs in order of first clause, Patterns a sorted list.
naive_analyse(File, Tables) :-
    read_program(File, Clauses),
    findall(K, ( member(C, Clauses), clause_key(C, K) ), Ks0),
    list_to_set(Ks0, Keys),
    maplist([K, K-[]]>>true, Keys, T0),
    fixpoint(Clauses, Keys, T0, Tables).

read_program(File, Clauses) :-
    setup_call_cleanup(open(File, read, In), read_all(In, Clauses), close(In)).

read_all(In, Cs) :-
    read_term(In, T, []),
    (   T == end_of_file -> Cs = []
    ;   T = (:- _) -> read_all(In, Cs)
    ;   T = (H :- B) -> Cs = [H-B|Cs1], read_all(In, Cs1)
    ;   Cs = [T-true|Cs1], read_all(In, Cs1)
    ).

clause_key(H-_, N/A) :- functor(H, N, A).

fixpoint(Clauses, Keys, T0, T) :-
    maplist(pred_table(Clauses, T0), Keys, T1),
    ( T1 == T0 -> T = T0 ; fixpoint(Clauses, Keys, T1, T) ).

pred_table(Clauses, Tables, Key, Key-Patterns) :-
    findall(P, ( member(C, Clauses), clause_key(C, Key), clause_pattern(C, Tables, P) ), Ps),
    sort(Ps, Patterns).

% clause_pattern(+Clause, +Tables, -Pattern) is nondet: the head patterns of the
% assignments that survive the body.
clause_pattern(H0-B0, Tables, P) :-
    copy_term(H0-B0, H-B),
    term_variables(H-B, Vars),
    length(Vars, NV),
    Top is (1 << NV) - 1,
    numlist(0, Top, All),
    body(B, Vars, Tables, All, Survivors),
    H =.. [_|Args],
    maplist(mask(Vars), Args, HeadMasks),
    member(A, Survivors),
    pattern(HeadMasks, A, 0, 0, P).

pattern([], _, _, P, P).
pattern([M|Ms], A, I, P0, P) :-
    ( A /\ M =:= M -> P1 is P0 \/ (1 << I) ; P1 = P0 ),
    I1 is I + 1,
    pattern(Ms, A, I1, P1, P).

% mask(+Vars, +Term, -Mask): the bits of Term's variables.
mask(Vars, T, M) :-
    term_variables(T, Vs),
    foldl(add_bit(Vars), Vs, 0, M).

add_bit(Vars, V, M0, M) :- index_of(V, Vars, I), M is M0 \/ (1 << I).

index_of(V, [W|Ws], I) :- ( V == W -> I = 0 ; index_of(V, Ws, I0), I is I0 + 1 ).

ground_in(M, A) :- A /\ M =:= M.

% body(+Goal, +Vars, +Tables, +Set0, -Set)
body(G, _, _, S, S) :- var(G), !.
body((A, B), V, T, S0, S) :- !, body(A, V, T, S0, S1), body(B, V, T, S1, S).
body((C -> Th ; E), V, T, S0, S) :- !,
    body(C, V, T, S0, SC), body(Th, V, T, SC, ST),
    (   nonvar(C), functor(C, N, 2), memberchk(N, [<, >, =<, >=, =:=, =\=])
    ->  grounds(C, V, S0, SF)                    % it failed, so it compared numbers
    ;   SF = S0
    ),
    body(E, V, T, SF, SE),
    ord_union(ST, SE, S).
body((A ; B), V, T, S0, S) :- !,
    body(A, V, T, S0, SA), body(B, V, T, S0, SB), ord_union(SA, SB, S).
body((C -> Th), V, T, S0, S) :- !, body((C, Th), V, T, S0, S).
body(\+ _, _, _, S, S) :- !.
body(call(G), V, T, S0, S) :- !, body(G, V, T, S0, S).
body(findall(Tm, G, L), V, T, S0, S) :- !,
    length(V, NV), Top is (1 << NV) - 1, numlist(0, Top, All),
    body(G, V, T, All, SG),
    mask(V, Tm, MT), mask(V, L, ML),
    (   forall(member(A, SG), ground_in(MT, A))
    ->  include(ground_in(ML), S0, S)
    ;   S = S0
    ).
body(copy_term(X, Y), V, _, S0, S) :- !,
    mask(V, X, MX), mask(V, Y, MY),
    (   forall(member(A, S0), ground_in(MX, A))
    ->  include(ground_in(MY), S0, S)
    ;   S = S0
    ).
body(X = Y, V, _, S0, S) :- !,
    equation(X, Y, V, S0, S).
body(G, V, T, S0, S) :-
    functor(G, N, Ar),
    memberchk(N/Ar-Table, T), !,
    G =.. [_|Args],
    maplist(mask(V), Args, Ms),
    include(call_allows(Ms, Table), S0, S).
body(G, V, _, S0, S) :-
    goal(G, V, S0, S), !.
body(_, _, _, S, S).

call_allows(Ms, Table, A) :- pattern(Ms, A, 0, 0, P), ord_memberchk(P, Table).

% The built-ins, by what a success says.
goal(true, _, S, S).
goal(fail, _, _, []).
goal(X == Y, V, S0, S) :- iff(X, Y, V, S0, S).
goal(X =.. Y, V, S0, S) :-
    (   nonvar(Y), Y = [N|As]
    ->  grounds(N, V, S0, S1), iff(X, As, V, S1, S)
    ;   iff(X, Y, V, S0, S)
    ).
goal(X is Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(X =:= Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(X < Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(X > Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(X =< Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(X >= Y, V, S0, S) :- grounds(X-Y, V, S0, S).
goal(atom(X), V, S0, S) :- grounds(X, V, S0, S).
goal(atomic(X), V, S0, S) :- grounds(X, V, S0, S).
goal(integer(X), V, S0, S) :- grounds(X, V, S0, S).
goal(number(X), V, S0, S) :- grounds(X, V, S0, S).
goal(ground(X), V, S0, S) :- grounds(X, V, S0, S).
goal(var(_), _, S, S).
goal(nonvar(_), _, S, S).
goal(functor(_, N, A), V, S0, S) :- grounds(N-A, V, S0, S).
goal(arg(N, T, A), V, S0, S) :-
    grounds(N, V, S0, S1),
    mask(V, T, MT), mask(V, A, MA),
    include(implies(MT, MA), S1, S).
goal(length(_, N), V, S0, S) :- grounds(N, V, S0, S).

grounds(T, V, S0, S) :- mask(V, T, M), include(ground_in(M), S0, S).

iff(X, Y, V, S0, S) :-
    mask(V, X, MX), mask(V, Y, MY),
    include(same(MX, MY), S0, S).

implies(M1, M2, A) :- ( ground_in(M1, A) -> ground_in(M2, A) ; true ).
same(M1, M2, A) :- ( ground_in(M1, A) -> ground_in(M2, A) ; \+ ground_in(M2, A) ).

% An equation through its most general unifier: each variable is ground exactly when the
% variables of its binding are.
equation(X, Y, V, S0, S) :-
    copy_term(V-X-Y, W-X1-Y1),
    (   X1 = Y1
    ->  length(W, N), N1 is N - 1,
        ( N1 < 0 -> Is = [] ; numlist(0, N1, Is) ),
        maplist(binding_mask(W), Is, W, Conds),
        include(models(Conds), S0, S)
    ;   S = []
    ).

binding_mask(W, I, Wi, (1 << I)-M) :- mask(W, Wi, M).

models(Conds, A) :- forall(member(B-M, Conds), same(B, M, A)).
