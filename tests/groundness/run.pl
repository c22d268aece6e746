% Runs the groundness suites and closes with the line
%   plunit: N passed, M failed
% on standard output, exiting 1 when a test failed or none ran.
%
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/groundness/run.pl

:- use_module(library(plunit)).
:- use_module(library(lists)).

:- initialization(main, main).

suites([known_test, naive_test, concrete_test, command_test, library_test, builtin_test]).

% plunit announces its totals as the silent message plunit(Summary), Summary a dict with
% passed, failed, failed_assertions, blocked and sto; the runner keeps the last one.
:- dynamic summary/1.
:- multifile user:message_hook/3.
user:message_hook(plunit(Sum), silent, _) :-
    is_dict(Sum),
    retractall(summary(_)),
    assertz(summary(Sum)),
    fail.

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    suites(Suites),
    forall(member(S, Suites),
           ( directory_file_path(Dir, S, Path), load_files(Path, [if(true)]) )),
    set_prolog_flag(on_error, print),
    (   catch(run_tests, E, (print_message(error, E), fail)) -> Ok = true ; Ok = false ),
    (   summary(Sum)
    ->  Passed = Sum.passed,
        Failed is Sum.failed + Sum.failed_assertions + Sum.sto,
        Blocked = Sum.blocked
    ;   Passed = 0, Blocked = 0,                % no totals announced: judge by run_tests
        ( Ok == true -> Failed = 0 ; Failed = 1 )
    ),
    (   Blocked > 0
    ->  format("plunit: ~d passed, ~d failed, ~d skipped~n", [Passed, Failed, Blocked])
    ;   format("plunit: ~d passed, ~d failed~n", [Passed, Failed])
    ),
    (   Failed =:= 0, Ok == true, ( Passed > 0 ; \+ summary(_) ) -> halt(0) ; halt(1) ).
