% The small set-sharing trace that `peer_bench --check` replays in workload 7: bdd_down, with
% the calls a set-sharing analysis makes around it, on a seeded walk of 300 steps over
% functions of up to 12 variables (bi-implications, negated variables, conjunctions,
% disjunctions, the complement of a function, projections), then bdd_down of its results.
% Recorded with
%   BDDS_TRACE=OUT swipl -p library=prolog -p foreign=BUILD bench/traces/sharing_calls.pl > /dev/null
:- use_module(library(bdds)).
:- initialization(main, main).

main :-
    bdd_start,
    bdd_true(T), bdd_down(T, _), bdd_false(F), bdd_down(F, _),
    bdd_variable(0, X0), bdd_down(X0, _),
    walk(300, 4242, [X0], _),
    bdd_finish.

walk(0, _, Fs, Fs) :- !.
walk(N, S0, Fs0, Fs) :-
    draw(S0, S1, K), draw(S1, S2, A), draw(S2, S3, B), draw(S3, S4, V),
    length(Fs0, Len), P is A mod min(Len, 5), Q is B mod min(Len, 5),
    nth0(P, Fs0, G), nth0(Q, Fs0, H),
    Var is V mod 12, Kind is K mod 8,
    step(Kind, G, H, Var, S4, R),
    bdd_down(R, D),
    N1 is N - 1,
    (   N1 mod 60 =:= 0 -> walk(N1, S4, [D], Fs)
    ;   walk(N1, S4, [R, D|Fs0], Fs)
    ).

step(0, _, _, V, S, R) :-  % x_V <-> the conjunction of two or three others
    draw(S, S1, A), draw(S1, _, B), X is (V + 1 + A mod 5) mod 12, Y is (V + 6 + B mod 5) mod 12,
    bdd_iff(V, [X, Y], R).
step(1, G, H, _, _, R) :- bdd_and(G, H, R).
step(2, G, H, _, _, R) :- bdd_or(G, H, R).
step(3, G, _, V, _, R) :- bdd_variable(V, X), bdd_implies(X, 0, NX), bdd_and(G, NX, R).
step(4, G, _, _, _, R) :- bdd_implies(G, 0, R).
step(5, G, _, V, _, R) :- bdd_restrict_var(V, G, R).
step(6, G, H, V, _, R) :- bdd_iff(V, [], E), bdd_and(G, E, R0), bdd_or(R0, H, R).
step(7, G, _, V, _, R) :- bdd_rename_apart(G, 11, V, R0), bdd_and(G, R0, R).

draw(S0, S, X) :- S is (S0 * 1103515245 + 12345) mod 2147483648, X is S >> 16.
