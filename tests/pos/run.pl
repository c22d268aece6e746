% Runs the plunit suites of library(bdds_pos) (tests/plunit_run.pl says how):
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/pos/run.pl

:- use_module('../plunit_run').

:- initialization(main, main).

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    run_suites(Dir, [pos_test]).
