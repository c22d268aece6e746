% Runs plunit suites of the SWI-Prolog binding test by test and closes with the line
%   plunit: N passed, M failed
% on standard output (a test run for each member of a forall/1 list counts once), exiting
% 1 when a test failed or none ran.
%
%   swipl --on-error=halt -p library=prolog -p foreign=build tests/swi/run.pl -- bdds
%   swipl --on-error=halt -p foreign=build/runtime/swi/fake tests/swi/run.pl -- fake
%
% With --on-error=halt an error while loading a suite stops the run (exit 1); the
% tests themselves run with errors printed, so that every failure is counted.

:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).

:- initialization(main, main).

suite_files(fake, [fake_test]).
suite_files(bdds, [predicates_test, errors_test, groundness_test, threads_test, output_test, doc_test, anywhere_test,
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
    findall(Unit:Test-Options, current_test(Unit, Test, _Line, _Body, Options), Tests),
    partition(blocked, Tests, Blocked, Runnable),
    partition(passes, Runnable, Passed, Failed),
    forall(member(U:T-_, Failed), format(user_error, "FAILED: ~q~n", [U:T])),
    length(Passed, NP), length(Failed, NF), length(Blocked, NB),
    (   NB > 0
    ->  format("plunit: ~d passed, ~d failed, ~d skipped~n", [NP, NF, NB])
    ;   format("plunit: ~d passed, ~d failed~n", [NP, NF])
    ),
    (   NF =:= 0, NP > 0 -> halt(0) ; halt(1) ).

blocked(_-Options) :- memberchk(blocked(_), Options).

% One test at a time: run_tests/1 succeeds exactly when every test it ran passed. Only the
% failures are reported, as plunit reports them.
passes(Unit:Test-_) :-
    setup_call_cleanup(set_prolog_flag(verbose, silent),
                       catch(run_tests(Unit:Test), E, (print_message(error, E), fail)),
                       set_prolog_flag(verbose, normal)).

load_suite(Dir, Suite) :-
    (   suite_files(Suite, Files)
    ->  forall(member(F, Files), (directory_file_path(Dir, F, Path), load_files(Path, [if(true)])))
    ;   format(user_error, "run.pl: no suite ~w~n", [Suite]), halt(2)
    ).
