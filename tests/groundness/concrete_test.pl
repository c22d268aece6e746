% Soundness against execution: the programs are loaded and run on many calls; the
% groundness of the arguments at every success must satisfy the function the analyser
% found, and each variable of the arguments must occur in a set of argument positions
% that is one of the sharing groups found with both domains (with the groups of
% arguments that Pos proves ground dropped, so both analyses are checked at once). Calls draw their arguments from a small set of terms (free, partial and ground),
% take at most five answers each within an inference budget, and errors count as no answer.
% Besides the hand-made programs this runs the exported predicates of library(lists) and
% library(ordsets) and library(assoc), analysed from their sources.

:- module(concrete_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(random)).
:- use_module(library(solution_sequences)).
:- use_module(util).

arg_term(_).
arg_term(a).
arg_term(1).
arg_term(3).
arg_term([]).
arg_term([a]).
arg_term([_]).
arg_term([2, 1, 3]).
arg_term([_, b]).
arg_term([a|_]).
arg_term(f(_)).
arg_term(plus(1, times(2, 3))).
arg_term([a-1, b-_]).
arg_term(t).                                % the empty assoc
arg_term(t(k, _, <, t, t)).

% The calls of a predicate: every combination up to arity 2, else 300 drawn at random.
call_args(A, Args) :-
    A =< 2, !,
    length(Args, A),
    maplist(arg_term, Args).
call_args(A, Args) :-
    findall(T, arg_term(T), Ts),
    between(1, 300, _),
    length(Args, A),
    maplist(pick(Ts), Args).

pick(Ts, X) :- random_member(X, Ts).

success_pattern(M, Name, A, P) :-
    call_args(A, Args),
    success(M, Name, Args),
    pattern(Args, 0, 0, P).

% A goal-independent sharing result is about calls whose arguments share no variable.
success_args(M, Name, A, Args) :-
    call_args(A, Args0),
    maplist(copy_term, Args0, Args),
    success(M, Name, Args).

success(M, Name, Args) :-
    G =.. [Name|Args],
    catch(call_with_inference_limit(limit(5, M:G), 20000, R), _, fail),
    R \== inference_limit_exceeded.

sound(Module, File, Keys) :-
    analyse(File, Preds),
    set_random(seed(7)),
    forall(( member(Name/A-pred(A, F, _), Preds), memberchk(Name/A, Keys) ),
           (   bdd_table(F, A, Table),
               forall(success_pattern(Module, Name, A, P),
                      (   ord_memberchk(P, Table)
                      ->  true
                      ;   format(user_error, "~w: ~q/~d succeeded with pattern ~w, not in ~w~n",
                                 [File, Name, A, P, Table]),
                          fail
                      ))
           )).

% The sharing analysis of the modules that apply, aggregate, clpfd or ordsets import
% takes tens of seconds, so only the programs written to test imports are checked with
% them.
sharing_sound(Module, File, Keys) :-
    (   member(Prog, [imports, autoload]), program_file(Prog, File)
    ->  Imports = true
    ;   Imports = false
    ),
    analyse(File, [imports(Imports), domain(both)], Preds),
    set_random(seed(7)),
    forall(( member(Name/A-pred(A, V, _), Preds), memberchk(Name/A, Keys) ),
           (   sharing_groups(V, A, Groups),
               forall(( success_args(Module, Name, A, Args), occurrence_sets(Args, Sets),
                        member(Set, Sets) ),
                      (   ( Groups == all ; memberchk(Set, Groups) )
                      ->  true
                      ;   format(user_error, "~w: ~q/~d succeeded as ~q with variables in ~w, not in ~w~n",
                                 [File, Name, A, Args, Set, Groups]),
                          fail
                      ))
           )).

program_module(Prog, M, Keys) :-
    program_file(Prog, File),
    atom_concat(gnd_concrete_, Prog, M),
    load_files(M:File, [if(not_loaded), silent(true)]),
    analyse(File, Preds),
    pairs_keys(Preds, Keys).

:- begin_tests(groundness_concrete).

test(hand_made, [forall(member(P, [lists, qsort, arith, mutual, builtins, sort4,
                                      'reader/clpfd_user', imports, autoload, meta, control_meta,
                                      loading, own_maplist, precision, prec_meta]))]) :-
    program_module(P, M, Keys),
    program_file(P, File),
    sound(M, File, Keys),
    sharing_sound(M, File, Keys).

test(swi_library, [forall(member(L, [lists, ordsets, assoc]))]) :-
    absolute_file_name(library(L), File, [file_type(prolog), access(read)]),
    use_module(File),
    module_property(M, file(File)),
    module_property(M, exports(PIs)),
    sound(M, File, PIs),
    sharing_sound(M, File, PIs).

% Loaded after library(yall), as here, SWI-Prolog compiles a lambda's variables other
% than Free's as new ones; called at run time, yall copies them as they are at the call.
% The clauses asserted, not compiled, run the second way.
test(lambdas_at_run_time) :-
    program_file(prec_meta, File),
    M = gnd_concrete_prec_meta_run,
    forall(member(L, [lists, apply, aggregate]), M:use_module(library(L))),
    setup_call_cleanup(open(File, read, In), assert_clauses(In, M), close(In)),
    analyse(File, Preds),
    pairs_keys(Preds, Keys),
    sound(M, File, Keys),
    sharing_sound(M, File, Keys).

:- end_tests(groundness_concrete).

assert_clauses(In, M) :-
    read_term(In, T, []),
    (   T == end_of_file -> true
    ;   ( T = (:- _) -> true ; assertz(M:T) ),
        assert_clauses(In, M)
    ).
