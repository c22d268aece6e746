% Runs the suites of library(bdds_pos) and closes with the line
%   plunit: N passed, M failed
% on standard output, exiting 1 when a test failed or none ran.
%
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/pos/run.pl

:- use_module(library(plunit)).
:- use_module(library(lists)).

:- initialization(main, main).

:- dynamic summary/1.

% plunit reports its totals as the message plunit(Summary), Summary a dict.
:- multifile user:message_hook/3.
user:message_hook(plunit(S), _, _) :-
    is_dict(S, plunit),
    retractall(summary(_)),
    assertz(summary(S)),
    fail.

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    directory_file_path(Dir, pos_test, Path),
    load_files(Path, [if(true)]),
    set_prolog_flag(on_error, print),
    (   catch(run_tests, E, (print_message(error, E), fail)) -> true ; true ),
    (   summary(S)
    ->  Failed is S.failed + S.failed_assertions + S.sto,
        Passed = S.passed, Blocked = S.blocked
    ;   Failed = 1, Passed = 0, Blocked = 0
    ),
    (   Blocked > 0
    ->  format("plunit: ~d passed, ~d failed, ~d skipped~n", [Passed, Failed, Blocked])
    ;   format("plunit: ~d passed, ~d failed~n", [Passed, Failed])
    ),
    (   Failed =:= 0, Passed > 0 -> halt(0) ; halt(1) ).
