% A brute-force judge for library(bdds_pos): a function over a universe U (a list of K
% variable numbers) is its truth table, the sorted list of the assignments that satisfy
% it, an assignment being an integer whose bit I says "variable nth0(I, U) is ground".
% Tables are turned into functions only through minterms (and, or, not), so every
% operation of the module is judged by set operations on the tables.

:- module(pos_truth,
          [ assignments/2,        % +U, -All
            holds/3,              % +U, +Vs, +A
            table_function/3,     % +U, +Table, -F
            random_table/2,       % +U, -Table
            random_vars/3,        % +U, +MaxLen, -Vs
            project_table/4       % +U, +Keep, +Table, -Projected
          ]).
:- use_module(library(bdds)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).     % lambdas share only what they declare ({Free}/[X]>>Goal)
:- use_module(library(random)).

assignments(U, All) :-
    length(U, K),
    Top is (1 << K) - 1,
    numlist(0, Top, All).

mask(U, Vs, M) :-
    foldl({U}/[V, M0, M1]>>( nth0(I, U, V) -> M1 is M0 \/ (1 << I) ; M1 = M0 ), Vs, 0, M).

%!  holds(+U, +Vs, +A) is semidet.  Every variable of Vs (those of U) is true in A.
holds(U, Vs, A) :-
    mask(U, Vs, M),
    A /\ M =:= M.

table_function(U, Table, F) :-
    foldl({U}/[A, F0, F1]>>( minterm(U, 0, A, C), bdd_or(F0, C, F1) ), Table, 0, F).

minterm([], _, _, 1).
minterm([V|Vs], I, A, C) :-
    I1 is I + 1,
    minterm(Vs, I1, A, C0),
    bdd_variable(V, X),
    ( A /\ (1 << I) =\= 0 -> L = X ; bdd_implies(X, 0, L) ),
    bdd_and(L, C0, C).

% Sparse, even and dense tables, so that bottom-like and top-like functions come up.
random_table(U, Table) :-
    assignments(U, All),
    random_member(P, [0.15, 0.5, 0.85, 1.0]),
    include({P}/[_]>>(random_float < P), All, Table).

random_vars(U, MaxLen, Vs) :-
    random_between(0, MaxLen, N),
    length(Vs, N),
    maplist({U}/[V]>>random_member(V, U), Vs).

%!  project_table(+U, +Keep, +Table, -Projected) is det.
%   The assignments that agree on Keep with some assignment of Table.
project_table(U, Keep, Table, Projected) :-
    mask(U, Keep, M),
    assignments(U, All),
    include({Table, M}/[A]>>( member(B, Table), B /\ M =:= A /\ M ), All, Projected).
