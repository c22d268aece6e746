% Runs the precision suite and the execution check over SWI-Prolog's library files (apart
% from run.pl, so that their time shows apart):
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/groundness/prec_run.pl

:- use_module('../plunit_run').

:- initialization(main, main).

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    run_suites(Dir, [prec_known_test, prec_exec_test]).
