% A realistic use: groundness analysis (the Pos domain) of append/3 and nrev/2 by a
% bottom-up fixpoint over library(bdds). Variable i of a function means "argument or
% clause variable i is ground". Each clause: abstract unification with bdd_iff, the
% callee's current approximation renamed apart and linked to the call's arguments,
% conjunction, projection onto the head. The approximations are compared as integers:
% equal functions are equal references, so the fixpoint test is ==.

:- module(groundness_test, []).
:- use_module(library(plunit)).
:- use_module(library(apply)).
:- use_module(library(bdds)).

conj(Fs, F) :- foldl([G, F0, F1]>>bdd_and(F0, G, F1), Fs, 1, F).

% Approx(A1..An) on fresh variables Base..Base+n-1, then Base+i-1 <-> Arg_i.
call_site(Approx, Args, Base, F) :-
    length(Args, N), Max is N - 1,
    bdd_rename_apart(Approx, Max, Base, Renamed),
    foldl([A, I0-G0, I1-G1]>>(V is Base + I0, bdd_iff(V, [A], L), bdd_and(G0, L, G1), I1 is I0 + 1),
          Args, 0-Renamed, _-F).

% append([], Y, Y).
% append([H|T], Y, [H|Z1]) :- append(T, Y, Z1).
% X, Y, Z = 0, 1, 2;  H, T, Z1 = 3, 4, 5.
append_step(App, Next) :-
    bdd_iff(0, [], X0),                       % X = []
    bdd_iff(2, [1], ZY),                      % Z = Y
    conj([X0, ZY], C1), bdd_proj_onto_exists(C1, [0, 1, 2], R1),
    bdd_iff(0, [3, 4], XHT),                  % X = [H|T]
    bdd_iff(2, [3, 5], ZHZ),                  % Z = [H|Z1]
    call_site(App, [4, 1, 5], 10, Call),      % append(T, Y, Z1)
    conj([XHT, ZHZ, Call], C2), bdd_restrict(2, C2, R2),
    bdd_or(R1, R2, Next).

% nrev([], []).
% nrev([H|T], R) :- nrev(T, RT), append(RT, [H], R).
% X, R = 0, 1;  H, T, RT, L = 2, 3, 4, 5 with L = [H].
nrev_step(App, Rev, Next) :-
    bdd_and_list([0, 1], R1),
    bdd_iff(0, [2, 3], XHT),                  % X = [H|T]
    bdd_iff(5, [2], L),                       % L = [H]
    call_site(Rev, [3, 4], 10, Call1),        % nrev(T, RT)
    call_site(App, [4, 5, 1], 20, Call2),     % append(RT, L, R)
    conj([XHT, L, Call1, Call2], C2), bdd_proj_onto_exists(C2, [0, 1], R2),
    bdd_or(R1, R2, Next).

fixpoint(Step, F0, F, Steps0, Steps) :-
    call(Step, F0, F1),
    Steps1 is Steps0 + 1,
    ( F1 == F0 -> F = F0, Steps = Steps1 ; fixpoint(Step, F1, F, Steps1, Steps) ).

:- begin_tests(bdds_groundness).

test(append_z_ground_iff_x_and_y_ground) :-
    fixpoint(append_step, 0, App, 0, Steps),
    bdd_iff(2, [0, 1], Expected),
    App == Expected,
    Steps =< 4,
    % read back as the analyser would: entailment of groundness under a call pattern
    bdd_and_list([0, 1], XY), bdd_and(App, XY, Call1), bdd_entailed(Call1, 2, 1),
    bdd_variable(2, Z), bdd_and(App, Z, Call2), bdd_entailed(Call2, 0, 1), bdd_entailed(Call2, 1, 1),
    bdd_variable(0, X), bdd_and(App, X, Call3), bdd_entailed(Call3, 2, 0).

test(nrev_x_ground_iff_r_ground) :-
    fixpoint(append_step, 0, App, 0, _),
    fixpoint(nrev_step(App), 0, Rev, 0, _),
    bdd_iff(0, [1], Expected),
    Rev == Expected.

:- end_tests(bdds_groundness).
