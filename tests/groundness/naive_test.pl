% The analyser against the naive truth-table evaluator (naive_pos.pl, no BDDs): the same
% groundness function for every predicate of the hand-made programs and of random ones.
% BDDS_SEED=N changes the random programs' first seed; a failure names the seed and the
% file the program was written to.

:- module(naive_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(util).
:- use_module(naive_pos).
:- use_module(random_programs).

agree(File) :-
    analyse(File, Preds),
    naive_analyse(File, Tables),
    pairs_keys(Preds, Keys), pairs_keys(Tables, NKeys),
    assertion(Keys == NKeys),
    forall(member(K-pred(A, F, _), Preds),
           (   bdd_table(F, A, Got),
               memberchk(K-Want, Tables),
               (   Got == Want
               ->  true
               ;   format(user_error, "~w: ~q: analyser ~w, naive ~w~n", [File, K, Got, Want]),
                   fail
               )
           )).

first_seed(S) :-
    (   getenv('BDDS_SEED', E), atom_number(E, S0), integer(S0) -> S = S0 ; S = 1 ).

random_case(Seed) :-
    first_seed(S0),
    S1 is S0 + 299,
    between(S0, S1, Seed).

:- begin_tests(groundness_naive).

test(hand_made, [forall(member(P, [lists, qsort, arith, mutual, builtins]))]) :-
    program_file(P, File),
    agree(File).

test(random, [forall(random_case(Seed)), setup(tmp_file_stream(text, File, S)), cleanup(delete_file(File))]) :-
    close(S),
    random_program(Seed, Clauses),
    write_program(File, Clauses),
    (   agree(File)
    ->  true
    ;   format(user_error, "random program of seed ~d (BDDS_SEED=~d):~n", [Seed, Seed]),
        forall(member(C, Clauses), portray_clause(user_error, C)),
        fail
    ).

:- end_tests(groundness_naive).
