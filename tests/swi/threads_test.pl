% The store is global and SWI-Prolog is multithreaded: calls from several threads at once
% are serialised by the binding. Eight threads build and transform random functions at the
% same time; afterwards every answer must be the very reference that one thread alone gets
% for the same formula, and a sample must match the truth-table judge.

:- module(threads_test, []).
:- use_module(library(plunit)).
:- use_module(library(random)).
:- use_module(library(lists)).
:- use_module(library(bdds)).
:- use_module(oracle).

:- dynamic result/3.  % Formula, Operation, Reference

vars([0, 3, 17, 31, 32, 40, 63, 64, 100, 127]).

% Several operations per formula, so that the computed caches of every family are in play.
work(Formula, Op, R) :-
    build(Formula, F),
    (   Op = build, R = F
    ;   Op = restrict, bdd_restrict(40, F, R)
    ;   Op = exists, bdd_restrict_var(17, F, R)
    ;   Op = project, bdd_proj_onto_exists(F, [0, 32, 64], R)
    ;   Op = tagging, bdd_restrict(63, F, G), bdd_tagging(G, R)
    ;   Op = apart, bdd_rename_apart(F, 63, 64, R)
    ;   Op = down, bdd_down(F, R)
    ;   Op = entailed, bdd_entailed(F, 31, R)
    ).

worker(Seed) :-
    set_random(seed(Seed)),
    vars(Vs),
    forall(between(1, 150, _),
           ( random_formula(Vs, 5, Formula),
             forall(work(Formula, Op, R), assertz(result(Formula, Op, R))) )).

:- begin_tests(bdds_threads).

test(predicates_from_eight_threads_at_once) :-
    threads_test:run_threads(8, Count),
    Count =:= 8 * 150 * 8,
    threads_test:same_as_alone,
    threads_test:sample_matches_judge(40).

:- end_tests(bdds_threads).

run_threads(Threads, Count) :-
    retractall(result(_, _, _)),
    findall(Id, (between(1, Threads, Seed), thread_create(worker(Seed), Id, [])), Ids),
    forall(member(Id, Ids), (thread_join(Id, Status), Status == true)),
    aggregate_all(count, result(_, _, _), Count).

same_as_alone :- forall(result(Formula, Op, R), (once(work(Formula, Op, R1)), R1 == R)).

sample_matches_judge(N) :-
    vars(Vs),
    forall(limit(N, result(Formula, build, F)),
           ( formula_table(Formula, Vs, T0), truth_table(F, Vs, T), T == T0 )).
