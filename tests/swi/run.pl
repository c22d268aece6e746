% Runs plunit suites of the SWI-Prolog binding and closes with the line
%   plunit: N passed, M failed
% on standard output, exiting 1 when a test failed or none ran.
%
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/swi/run.pl -- bdds
%   swipl --on-error=halt -p foreign=build/runtime/swi/fake tests/swi/run.pl -- fake
%
% With --on-error=halt an error while loading a suite stops the run (exit 1); the
% tests themselves run with errors printed, so that every failure is counted.

:- use_module(library(plunit)).
:- use_module(library(lists)).

:- initialization(main, main).

suite_files(fake, [fake_test]).
suite_files(bdds, [predicates_test, errors_test, groundness_test, threads_test, output_test, doc_test,
                   shell_scripts_test]).

main :-
    current_prolog_flag(argv, Suites),
    (   Suites == []
    ->  format(user_error, "usage: run.pl -- fake | bdds ...~n", []), halt(2)
    ;   true
    ),
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    forall(member(Suite, Suites), load_suite(Dir, Suite)),
    set_prolog_flag(on_error, print),
    (   catch(run_tests, E, (print_message(error, E), fail)) -> true ; true ),
    plunit:test_summary(_, S),
    Failed is S.failed + S.failed_assertions + S.sto,
    (   S.blocked > 0
    ->  format("plunit: ~d passed, ~d failed, ~d skipped~n", [S.passed, Failed, S.blocked])
    ;   format("plunit: ~d passed, ~d failed~n", [S.passed, Failed])
    ),
    (   Failed =:= 0, S.passed > 0 -> halt(0) ; halt(1) ).

load_suite(Dir, Suite) :-
    (   suite_files(Suite, Files)
    ->  forall(member(F, Files), (directory_file_path(Dir, F, Path), load_files(Path, [if(true)])))
    ;   format(user_error, "run.pl: no suite ~w~n", [Suite]), halt(2)
    ).
