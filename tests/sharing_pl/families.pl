% An explicit judge for library(bdds_sharing): a family is the sorted list of its groups,
% each an ordset; every family but bottom ([]) holds the empty group. The operations are
% Jacobs and Langen's definitions written directly over these lists; a family becomes a
% function only through family_function/2, one minterm over all the variables a group.
% Temporaries of calls are the terms a(I), which no number can clash with.

:- module(sharing_families,
          [ family_function/2,    % +Family, -F
            random_family/2,      % +U, -Family
            random_vars/3,        % +U, +MaxLen, -Vs
            star/2,               % +Groups, -Closed
            f_amgu/4,             % +X, +Ts, +S0, -S
            f_bind_fresh/4,       % +X, +Ts, +S0, -S
            f_project/3,          % +Live, +S0, -S
            f_call/4,             % +Callee, +Args, +S0, -S
            f_call/5,             % +Callee, +Args, +FreshArgs, +S0, -S
            f_call_pattern/3      % +Args, +S0, -S
          ]).
:- use_module(library(bdds)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(ordsets)).
:- use_module(library(yall)).     % lambdas share only what they declare ({Free}/[X]>>Goal)
:- use_module(library(random)).

family_function(Family, F) :-
    bdd_maximum(Max), Top is Max - 1, numlist(0, Top, All),
    foldl({All}/[G, F0, F1]>>( minterm(All, G, M), bdd_or(F0, M, F1) ), Family, 0, F).

% The model of group G: a variable of G false, every other true.
minterm([], _, 1).
minterm([V|Vs], G, M) :-
    minterm(Vs, G, M0),
    bdd_variable(V, X),
    ( ord_memberchk(V, G) -> bdd_implies(X, 0, L) ; L = X ),
    bdd_and(L, M0, M).

subsets([], [[]]).
subsets([V|Vs], Ss) :-
    subsets(Vs, Ss0),
    maplist({V}/[S, [V|S]]>>true, Ss0, With),
    append(Ss0, With, Ss).

% Bottom now and then; otherwise the empty group and a sparse, even or dense choice of the others.
random_family(U, Family) :-
    (   random(R), R < 0.05
    ->  Family = []
    ;   subsets(U, All0), exclude(==([]), All0, All1), maplist([S, O]>>sort(S, O), All1, All),
        random_member(P, [0.1, 0.3, 0.6, 1.0]),
        include({P}/[_]>>(random_float < P), All, Gs),
        sort([[]|Gs], Family)
    ).

random_vars(U, MaxLen, Vs) :-
    random_between(0, MaxLen, N),
    length(Vs0, N),
    maplist({U}/[V]>>random_member(V, U), Vs0),
    sort(Vs0, Vs).

%!  star(+Groups, -Closed): Groups closed under union (the empty union not included).
star(Gs, Closed) :-
    sort(Gs, S0),
    star_(S0, Closed).

star_(S, Closed) :-
    findall(U, ( member(A, S), member(B, S), ord_union(A, B, U) ), Us),
    sort(Us, New), ord_union(S, New, S1),
    ( S1 == S -> Closed = S ; star_(S1, Closed) ).

f_amgu(_, _, [], []) :- !.
f_amgu(X, [X], S, S) :- !.
f_amgu(X, Ts, S, R) :-
    partition({X}/[G]>>ord_memberchk(X, G), S, RelX, _),
    partition({Ts}/[G]>>( \+ ord_disjoint(G, Ts) ), S, RelT, _),
    exclude({X, Ts}/[G]>>( ord_memberchk(X, G) ; \+ ord_disjoint(G, Ts) ), S, Irr),
    star(RelX, SX), star(RelT, ST),
    findall(U, ( member(G, SX), member(H, ST), ord_union(G, H, U) ), Us),
    append(Irr, Us, R0),
    sort(R0, R).

% X free and unaliased ({X} its only group) bound to t: the groups that meet t take X,
% the rest stay, {X} goes; no two run-time variables merge.
f_bind_fresh(_, _, [], []) :- !.
f_bind_fresh(X, Ts, S, R) :-
    exclude({X}/[G]>>ord_memberchk(X, G), S, Others),
    maplist({X, Ts}/[G, H]>>( ord_disjoint(G, Ts) -> H = G ; ord_add_element(G, X, H) ), Others, R0),
    sort(R0, R).

f_project(Live0, S, R) :-
    sort(Live0, Live),
    maplist({Live}/[G, P]>>ord_intersection(G, Live, P), S, R0),
    sort(R0, R).

% Callee over 0..N-1 renamed onto a(1)..a(N), joined, unified argument by argument, and
% the a(I) projected away.
f_call(Callee, Args, S, R) :- f_call(Callee, Args, [], S, R).

% FreshArgs: the positions of the arguments that are a variable alone whose only group is
% its own; each is bound to its temporary by f_bind_fresh/4 unless an earlier argument
% names it.
f_call(_, _, _, [], []) :- !.
f_call([], _, _, _, []) :- !.
f_call(Callee, Args, FreshArgs, S, R) :-
    length(Args, N), findall(I, between(1, N, I), Is),
    maplist({N}/[G, H]>>( include({N}/[I]>>(I < N), G, G1),
                          maplist([I, a(J)]>>(J is I + 1), G1, H0), sort(H0, H) ), Callee, Renamed0),
    sort(Renamed0, Renamed),
    ord_union(S, Renamed, S1),
    findall(I-V, ( member(I, FreshArgs), nth1(I, Args, [V]) ), Fresh),
    foldl(f_call_arg, Is, Args, Fresh-S1, _-S2),
    maplist([G, P]>>exclude([V]>>(V = a(_)), G, P), S2, R0),
    sort(R0, R).

f_call_arg(I, Vs, Fr0-F0, Fr-F) :-
    (   memberchk(I-Y, Fr0) -> f_bind_fresh(Y, [a(I)], F0, F)
    ;   f_amgu(a(I), Vs, F0, F)
    ),
    exclude({Vs}/[_-V]>>ord_memberchk(V, Vs), Fr0, Fr).

f_call_pattern(_, [], []) :- !.
f_call_pattern(Args, S, R) :-
    length(Args, N), findall(I, between(1, N, I), Is),
    maplist([I, [a(I)]]>>true, Is, Singles),
    append(S, Singles, S0), sort(S0, S1),
    foldl([I, Vs, F0, F1]>>f_amgu(a(I), Vs, F0, F1), Is, Args, S1, S2),
    maplist([G, P]>>( include([V]>>(V = a(_)), G, P0),
                      maplist([a(I), J]>>(J is I - 1), P0, P1), sort(P1, P) ), S2, R0),
    sort(R0, R).
