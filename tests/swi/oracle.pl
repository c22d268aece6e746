% A brute-force judge in Prolog for the plunit suites: Boolean formulas evaluated by Prolog
% itself, truth tables of library functions over a few variables, functions rebuilt from
% a table, and set families for the sharing closure. A point of a function over Vars is
% read as F /\ minterm =\= 0, which holds because F depends on no variable outside Vars.

:- module(swi_oracle,
          [ build/2,              % +Formula, -F
            eval/2,               % +Formula, +Assignment
            truth_table/3,        % +F, +Vars, -Table
            formula_table/3,      % +Formula, +Vars, -Table
            from_table/3,         % +Vars, +Table, -F
            assignments/2,        % +Vars, -Assignments
            random_formula/3,     % +Vars, +Depth, -Formula
            bdd_not/2,            % +F, -NotF
            var_set/2,            % +Assignment, -SetOfTrueVars
            down_family/2         % +Family, -ClosedUnderIntersection
          ]).
:- use_module(library(bdds)).
:- use_module(library(lists)).
:- use_module(library(random)).
:- use_module(library(apply)).
:- use_module(library(ordsets)).

% Formulas: true, false, v(I), not(A), and(A, B), or(A, B), imp(A, B), iff(V, [Vs]).
build(true, 1).
build(false, 0).
build(v(I), F) :- bdd_variable(I, F).
build(not(A), F) :- build(A, FA), bdd_not(FA, F).
build(and(A, B), F) :- build(A, FA), build(B, FB), bdd_and(FA, FB, F).
build(or(A, B), F) :- build(A, FA), build(B, FB), bdd_or(FA, FB, F).
build(imp(A, B), F) :- build(A, FA), build(B, FB), bdd_implies(FA, FB, F).

bdd_not(F, N) :- bdd_implies(F, 0, N).

% An assignment is a list of Var-Bit pairs.
eval(true, _).
eval(v(I), A) :- memberchk(I-1, A).
eval(not(X), A) :- \+ eval(X, A).
eval(and(X, Y), A) :- eval(X, A), eval(Y, A).
eval(or(X, Y), A) :- ( eval(X, A) -> true ; eval(Y, A) ).
eval(imp(X, Y), A) :- ( eval(X, A) -> eval(Y, A) ; true ).

assignments(Vars, As) :- findall(A, assignment(Vars, A), As).

assignment([], []).
assignment([V|Vs], [V-B|A]) :- member(B, [0, 1]), assignment(Vs, A).

minterm([], 1).
minterm([V-B|Rest], M) :-
    minterm(Rest, M0),
    bdd_variable(V, X),
    ( B =:= 1 -> L = X ; bdd_not(X, L) ),
    bdd_and(L, M0, M).

truth_table(F, Vars, Table) :-
    assignments(Vars, As),
    maplist(point(F), As, Table).

point(F, A, Bit) :-
    minterm(A, M), bdd_and(F, M, R),
    ( R =:= 0 -> Bit = 0 ; Bit = 1 ).

formula_table(Formula, Vars, Table) :-
    assignments(Vars, As),
    maplist(formula_point(Formula), As, Table).

formula_point(Formula, A, Bit) :- ( eval(Formula, A) -> Bit = 1 ; Bit = 0 ).

from_table(Vars, Table, F) :-
    assignments(Vars, As),
    foldl(add_point, Table, As, 0, F).

add_point(1, A, F0, F) :- minterm(A, M), bdd_or(F0, M, F).
add_point(0, _, F, F).

random_formula(Vars, 0, F) :- !,
    random_between(0, 9, K),
    (   K =:= 0 -> F = true
    ;   K =:= 1 -> F = false
    ;   random_member(V, Vars), F = v(V)
    ).
random_formula(Vars, D, F) :-
    D1 is D - 1,
    random_between(0, 4, K),
    (   K =:= 0 -> random_formula(Vars, D1, A), F = not(A)
    ;   random_formula(Vars, D1, A), random_formula(Vars, D1, B),
        nth1(K, [and(A, B), or(A, B), imp(A, B), and(A, B)], F)
    ).

var_set(A, S) :- findall(V, member(V-1, A), S).

% The smallest family containing Family and the intersection of any two members.
down_family(Family, Closed) :-
    sort(Family, F0),
    findall(I, (member(X, F0), member(Y, F0), ord_intersection(X, Y, I)), New0),
    sort(New0, New),
    ord_union(F0, New, F1),
    ( F1 == F0 -> Closed = F0 ; down_family(F1, Closed) ).
