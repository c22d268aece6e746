% Runs the plunit suites of the SWI-Prolog binding (tests/plunit_run.pl says how):
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/swi/run.pl -- bdds
%   swipl --on-error=halt -p foreign=build/runtime/swi/fake tests/swi/run.pl -- fake

:- use_module('../plunit_run').

:- initialization(main, main).

suite_files(fake, [fake_test]).
suite_files(bdds, [predicates_test, errors_test, groundness_test, threads_test, interrupt_test, output_test, doc_test, anywhere_test,
                   shell_scripts_test]).

main :-
    current_prolog_flag(argv, Suites),
    (   Suites \== [], forall(member(S, Suites), suite_files(S, _))
    ->  true
    ;   format(user_error, "usage: run.pl -- fake | bdds ...~n", []), halt(2)
    ),
    findall(F, (member(S, Suites), suite_files(S, Fs), member(F, Fs)), Files),
    source_file(main, Runner),
    file_directory_name(Runner, Dir),
    run_suites(Dir, Files).
