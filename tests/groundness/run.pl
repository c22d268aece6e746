% Runs the groundness suites and closes with the line
%   plunit: N passed, M failed
% on standard output, exiting 1 when a test failed or none ran.
%
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/groundness/run.pl

:- use_module(library(plunit)).
:- use_module(library(lists)).

:- initialization(main, main).

suites([known_test, naive_test, concrete_test, command_test, library_test]).

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    suites(Suites),
    forall(member(S, Suites),
           ( directory_file_path(Dir, S, Path), load_files(Path, [if(true)]) )),
    set_prolog_flag(on_error, print),
    (   catch(run_tests, E, (print_message(error, E), fail)) -> true ; true ),
    plunit:test_summary(_, Sum),
    Failed is Sum.failed + Sum.failed_assertions + Sum.sto,
    (   Sum.blocked > 0
    ->  format("plunit: ~d passed, ~d failed, ~d skipped~n", [Sum.passed, Failed, Sum.blocked])
    ;   format("plunit: ~d passed, ~d failed~n", [Sum.passed, Failed])
    ),
    (   Failed =:= 0, Sum.passed > 0 -> halt(0) ; halt(1) ).
