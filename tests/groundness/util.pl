% Shared by the groundness suites: where the programs are, the analyser's result as
% truth tables (read through the BDD predicates, one minterm at a time), and truth tables
% of hand-written formulas over the arguments a(1), a(2), ...

:- module(gnd_test_util,
          [ program_file/2,        % +Name, -Path
            analyse/2,             % +File, -Preds: Key-pred(Arity, F, Info) pairs
            analyse/3,             % +File, +Options, -Preds
            sharing_groups/3,      % +S, +Arity, -Groups (positions from 1, or all)
            bdd_table/3,           % +F, +Arity, -Patterns
            formula_table/3,       % +Formula, +Arity, -Patterns
            analyser_script/1,     % -Path of analyse.pl
            swipl_command/2,       % +Args, -Argv for process_create/3
            pattern/4,             % +Args, +I0, +P0, -P: groundness as bits from I0 on
            occurrence_sets/2      % +Args, -Sets
          ]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(bdds)).

:- dynamic here/1.
:- prolog_load_context(directory, D), assertz(here(D)).

:- here(D),
   directory_file_path(D, '../../analyser/analysis', A),
   reexport(A, [gnd_ground_args/3, gnd_analyse_file/2, gnd_analyse_file/3]).
:- here(D),
   directory_file_path(D, '../../analyser/domain_sharing', A),
   use_module(A, [gnd_sharing_result/4]).

program_file(Name, Path) :-
    here(D),
    format(atom(Rel), 'programs/~w.pl', [Name]),
    directory_file_path(D, Rel, Path), !.

analyser_script(Path) :-
    here(D),
    directory_file_path(D, '../../analyser/analyse.pl', Path0),
    absolute_file_name(Path0, Path), !.

analyse(File, Pairs) :-
    analyse(File, [imports(true)], Pairs).

analyse(File, Opts, Pairs) :-
    gnd_analyse_file(File, analysis(_, Preds, _, _), Opts),
    maplist([pred(K, A, F, I), K-pred(A, F, I)]>>true, Preds, Pairs).

% The sharing groups of a sharing value S, or of both(PosF, S) with the groups of the
% arguments that Pos proves ground dropped.
sharing_groups(both(F, S), A, Groups) :- !,
    gnd_ground_args(F, A, G0),
    gnd_sharing_result(S, A, G0, sharing(Groups, _, _)).
sharing_groups(S, A, Groups) :-
    gnd_sharing_result(S, A, [], sharing(Groups, _, _)).

% A pattern is an integer whose bit i-1 says that argument i is ground.
bdd_table(F, N, Patterns) :-
    Top is (1 << N) - 1,
    numlist_(0, Top, All),
    include(satisfies(F, N), All, Patterns).

satisfies(F, N, P) :-
    minterm(0, N, P, 1, M),
    bdd_and(F, M, R),
    R =\= 0.

minterm(I, N, _, M, M) :- I >= N, !.
minterm(I, N, P, M0, M) :-
    bdd_variable(I, X),
    (   P >> I /\ 1 =:= 1 -> L = X ; bdd_implies(X, 0, L) ),
    bdd_and(M0, L, M1),
    I1 is I + 1,
    minterm(I1, N, P, M1, M).

formula_table(Fm, N, Patterns) :-
    Top is (1 << N) - 1,
    numlist_(0, Top, All),
    include(holds(Fm), All, Patterns).

holds(true, _).
holds(a(I), P) :- P >> (I - 1) /\ 1 =:= 1.
holds(not(F), P) :- \+ holds(F, P).
holds(and(Fs), P) :- forall(member(F, Fs), holds(F, P)).
holds(or(Fs), P) :- member(F, Fs), holds(F, P), !.
holds(imp(A, B), P) :- ( holds(A, P) -> holds(B, P) ; true ).
holds(iff(A, B), P) :- ( holds(A, P) -> holds(B, P) ; \+ holds(B, P) ).

numlist_(L, H, Xs) :- ( H < L -> Xs = [] ; numlist(L, H, Xs) ).

% The swipl command line that runs the analyser with the library and foreign paths this
% test run uses.
swipl_command(Args, [Exe, '--no-packs', '-p', LibOpt, '-p', ForOpt, Script, '--'|Args]) :-
    current_prolog_flag(executable, Exe),
    absolute_file_name(library(bdds), BddsPl, [file_type(prolog), access(read)]),
    file_directory_name(BddsPl, LibDir),
    absolute_file_name(foreign(bdds_swi), So, [file_type(executable), access(read)]),
    file_directory_name(So, ForDir),
    atom_concat('library=', LibDir, LibOpt),
    atom_concat('foreign=', ForDir, ForOpt),
    analyser_script(Script).

% The groundness of the arguments as bits added to P0, the first argument at bit I0.
pattern([], _, P, P).
pattern([X|Xs], I, P0, P) :-
    ( ground(X) -> P1 is P0 \/ (1 << I) ; P1 = P0 ),
    I1 is I + 1,
    pattern(Xs, I1, P1, P).

% The argument positions (from 1) in which each variable of the arguments occurs.
occurrence_sets(Args, Sets) :-
    term_variables(Args, Vs),
    occurs_in_each(Vs, Args, Sets0),
    sort(Sets0, Sets).

% No maplist/3 here: the library execution check wraps library(apply)'s predicates, and
% called through those wrappers the closure was looked up in the test's module.
occurs_in_each([], _, []).
occurs_in_each([V|Vs], Args, [Set|Sets]) :-
    occurs_in(Args, V, Set),
    occurs_in_each(Vs, Args, Sets).

occurs_in(Args, V, Set) :-
    findall(I, ( nth1(I, Args, T), term_variables(T, TVs), memberchk_eq(V, TVs) ), Set).

memberchk_eq(X, [Y|Ys]) :- ( X == Y -> true ; memberchk_eq(X, Ys) ).
