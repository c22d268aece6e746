% The runner every plunit folder of the tests uses: loads suite files, runs them test by
% test and closes with the line
%   plunit: N passed, M failed
% on standard output (a test run for each member of a forall/1 list counts once), then
% halts with 0, or 1 when a test failed or none ran. Only plunit's exported predicates are
% used, so it does not depend on how a plunit version reports its totals.
%
% With --on-error=halt an error while loading a suite stops the run (exit 1); the tests
% themselves run with errors printed, so that every failure is counted.

:- module(plunit_run, [run_suites/2]).

:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).

%!  run_suites(+Dir, +Files) is det.
%
%   Loads each of Files (names relative to Dir) and runs every test they define; halts.
run_suites(Dir, Files) :-
    forall(member(F, Files), (directory_file_path(Dir, F, Path), load_files(user:Path, [if(true)]))),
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
