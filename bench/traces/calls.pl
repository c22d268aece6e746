% Calls of every recorded kind for the small trace that `peer_bench --check` replays: what the
% groundness analyser never makes (reverse renaming, tagging, projection onto a list, merging
% maps, bound outputs, errors, printing), then a seeded walk of 400 random calls over earlier
% results. Recorded with
%   BDDS_TRACE=OUT swipl -p library=prolog -p foreign=BUILD bench/traces/calls.pl > /dev/null
:- use_module(library(bdds)).
:- initialization(main, main).

main :-
    fixed_calls,
    bdd_start,
    bdd_variable(0, X0),
    bdd_variable(1, X1),
    walk(400, 12345, [X1, X0], _),
    bdd_finish.

fixed_calls :-
    bdd_start,
    bdd_maximum(_), bdd_true(T), bdd_false(F),
    bdd_variable(3, X3), bdd_variable(70, X70), bdd_variable(5, X5),
    bdd_and(X3, X70, A), bdd_or(A, X5, O), bdd_implies(O, X3, I),
    bdd_and_list([9, 2, 9, 4], L), bdd_and_list([], _), catch(bdd_and_list([6, 7|_], _), _, true),
    bdd_iff(2, [5, 3, 9], E1), bdd_iff(5, [5, 3], E2), bdd_iff(8, [], _),
    bdd_and(E1, E2, E), bdd_or(E, L, G),
    bdd_restrict_var(3, G, _), bdd_restrict(4, G, _), bdd_restrict(-5, G, _), bdd_restrict(200, G, _),
    bdd_proj_onto_exists(G, [9, 2, 3], _), bdd_proj_onto_exists(G, [], _),
    bdd_rename(G, m(4, 4, 4, -1, 6, 7, 1, 8, 10, 11), _),      % merges, one dropped
    bdd_rename(G, 'a map'(10, 20, 30, 40, 50, 60, 70, 80, 90, 100), _),
    bdd_rename(G, m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 900), _),     % 11 is no variable of G
    bdd_rename(G, m, _),
    bdd_reverse_rename(G, m(9, 5, 3, 2, 4), _), bdd_reverse_rename(G, m(2, 2, 3, 5, 9), _),
    bdd_tagging(G, Tg), bdd_tagging(Tg, _),
    bdd_rename_apart(G, 4, 10, _), bdd_rename_apart(G, -1, 0, _), bdd_rename_apart(G, 200, -2, _),
    bdd_entailed(A, 3, _), bdd_entailed(A, 4, _), bdd_entailed(A, 70, 1),
    \+ bdd_entailed(A, 71, 1),
    bdd_and(X3, X70, A), \+ bdd_and(X3, X70, O), \+ bdd_and(X3, X70, 0),
    bdd_or(T, F, _),
    ignore(catch(bdd_and(X3, 99999, _), _, true)),
    ignore(catch(bdd_and(X3, foo, _), _, true)),
    ignore(catch(bdd_iff(2, [a|_], _), _, true)),
    ignore(catch(bdd_variable(128, _), _, true)),
    ignore(catch(bdd_rename(G, m(1, 2, 3, 4, 500), _), _, true)),
    bdd_variable(64, X64), ignore(catch(bdd_tagging(X64, _), _, true)),
    bdd_print(I),
    tmp_file(dot, Dot), bdd_print_dot(Dot, I), delete_file(Dot),
    bdd_start,
    ignore(catch(bdd_and(A, A, _), _, true)).  % a reference from before bdd_start

% A seeded walk: each step draws a call over the last results, with a linear congruential
% generator, so the calls are the same on every machine.
walk(0, _, Fs, Fs) :- !.
walk(N, S0, Fs0, Fs) :-
    draw(S0, S1, K), draw(S1, S2, A), draw(S2, S3, B), draw(S3, S4, V),
    length(Fs0, Len), P is A mod min(Len, 6), Q is B mod min(Len, 6),
    nth0(P, Fs0, F), nth0(Q, Fs0, G),
    Var is V mod 24, Kind is K mod 12,
    step(Kind, F, G, Var, S4, R),
    N1 is N - 1,
    (   N1 mod 100 =:= 0 -> walk(N1, S4, [R], Fs)
    ;   walk(N1, S4, [R|Fs0], Fs)
    ).

draw(S0, S1, X) :- S1 is (S0 * 1103515245 + 12345) mod 2147483648, X is S1 >> 8.

step(0, _, _, V, _, R) :- bdd_variable(V, R).
step(1, F, G, _, _, R) :- bdd_and(F, G, R).
step(2, F, G, _, _, R) :- bdd_or(F, G, R).
step(3, F, G, _, _, R) :- bdd_implies(F, G, R).
step(4, _, _, V, S, R) :- W is (S >> 4) mod 24, U is (S >> 9) mod 24, bdd_iff(V, [W, U], R).
step(5, _, _, V, S, R) :- W is (S >> 4) mod 24, bdd_and_list([V, W], R).
step(6, F, _, V, _, R) :- bdd_restrict_var(V, F, R).
step(7, F, _, V, _, R) :- bdd_restrict(V, F, R).
step(8, F, _, V, S, R) :- W is (S >> 4) mod 24, bdd_proj_onto_exists(F, [V, W, 1, 2, 3], R).
step(9, F, _, _, S, R) :-
    numlist(1, 23, Xs),
    maplist([X, Y]>>(Y is (X * 7 + S) mod 26 - 2), Xs, Ts),  % some -1 and -2, some merges
    Map =.. [m|Ts],
    catch(bdd_rename(F, Map, R), _, R = F).
step(10, F, _, V, _, R) :- bdd_rename_apart(F, V, 2, R0), bdd_reverse_rename(R0, m(3, 4, 5, 6, 7), R).
step(11, F, _, V, _, R) :- ( bdd_entailed(F, V, 1) -> R = F ; bdd_tagging(F, R0), bdd_or(F, R0, R) ).
