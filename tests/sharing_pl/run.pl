% Runs the plunit suites of library(bdds_sharing) (tests/plunit_run.pl says how):
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/sharing_pl/run.pl

:- use_module('../plunit_run').

:- initialization(main, main).

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    run_suites(Dir, [sharing_test]).
