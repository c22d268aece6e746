% Runs the groundness analyser's plunit suites (tests/plunit_run.pl says how):
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/groundness/run.pl

:- use_module('../plunit_run').

:- initialization(main, main).

main :-
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    run_suites(Dir, [known_test, naive_test, concrete_test, command_test, library_test, builtin_test,
                     thread_test]).
