% Calls into other modules: the function a call takes from the predicate it reaches in a
% used, reexported or autoloaded module, or through M:G. A module is read and analysed
% from its source once per run; while it is being analysed, a call back into it gets no
% information.

:- module(analyser_imports, [gnd_import_function/5, gnd_imports_reset/0,
                             gnd_module_analysis/3, gnd_record_module/5]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(pairs)).
:- use_module(library(assoc)).
:- use_module(reader, [gnd_read_source/2]).

:- meta_predicate gnd_import_function(3, +, +, +, -).

:- thread_local module_done/5, in_progress/2, module_analysis/3, cut_short/2.
:- dynamic autoload_index/3.                % one for the process, read once
:- dynamic startup_module/2.

:- initialization(forall(( current_module(M), catch(module_property(M, file(P)), _, fail) ),
                         assertz(startup_module(M, P)))).

%!  gnd_imports_reset is det.  Forgets the modules analysed so far.
gnd_imports_reset :-
    retractall(module_done(_, _, _, _, _)),
    retractall(module_analysis(_, _, _)),
    retractall(cut_short(_, _)),
    retractall(in_progress(_, _)).

%!  gnd_module_analysis(+Path, +Opts, -Analysis) is semidet.
%   The analysis of the module file Path made for its importers in this run, with Opts
%   as they were given to gnd_import_function/5, which a command that names Path reuses.
%   Not one that a cycle of imports cut short (a call back into a module being analysed
%   gets no information), which would be weaker than the file's own analysis.
gnd_module_analysis(Path, Opts, Analysis) :-
    module_analysis(Path, Opts, Analysis),
    \+ cut_short(Path, Opts).

%!  gnd_record_module(:Analyse, +Path, +Source, +Analysis, +Opts) is det.
%   Keeps the analysis of a file that a command names for the files after it that import
%   it, as if an import had analysed it (unless one has).
gnd_record_module(An, Path, Source, Analysis, Opts) :-
    (   ( module_done(Path, Opts, _, _, _) ; in_progress(Path, Opts) )
    ->  true
    ;   assertz(in_progress(Path, Opts)),
        record_module(An, Path, Source, Analysis, Opts),
        retractall(in_progress(Path, Opts))
    ).

%!  gnd_import_function(:Analyse, +Uses, +Opts, +Key, -F) is semidet.
%   F is the function of the predicate that a call of Key (Name/Arity or M:Name/Arity)
%   reaches through the uses(Path, Imports) items Uses of the file or the autoloader.
%   call(Analyse, Source, Opts, Preds) analyses a module read by gnd_read_source/2 and
%   gives its pred(Key, Arity, F, Info) list. Fails when the call gets no information.
%   Modules are analysed once for each Opts (which name the domain).
gnd_import_function(An, Uses, Opts, Key, F) :-
    memberchk(imports(true), Opts),
    (   Key = M:N/A
    ->  module_source(M, An, Opts, Path),
        module_done(Path, Opts, M, _, All),
        get_assoc(N/A, All, F)
    ;   Key = N/A,
        (   member(uses(Path, Imp), Uses),
            Path \== unresolved,
            import_allowed(Imp, N/A),
            module_exports(Path, An, Opts, Exps),
            get_assoc(N/A, Exps, F)
        ->  true
        ;   member(uses(Path, Imp), Uses),           % it may come from a file not found
            \+ import_excluded(Imp, N/A),
            (   Path == unresolved
            ->  true
            ;   module_exports(Path, An, Opts, Exps),
                get_assoc('$unknown', Exps, _)
            )
        ->  fail
        ;   autoload_file(N, A, Path),
            module_exports(Path, An, Opts, Exps),
            get_assoc(N/A, Exps, F)
        )
    ),
    !.

% The file the autoloader would load for Name/Arity: the first autoload folder whose
% INDEX.pl lists it, as the autoloader reads them (each folder's index once a process).
autoload_file(N, A, Path) :-
    (   autoload_index(_, _, _)
    ->  true
    ;   with_mutex(analyser_autoload_index,
                   ( autoload_index(_, _, _) -> true ; load_autoload_index ))
    ),
    autoload_index(N, A, Base),
    !,
    absolute_file_name(Base, Path, [file_type(prolog), access(read), file_errors(fail)]).

load_autoload_index :-
    forall(absolute_file_name(autoload('INDEX'), Index,
                              [file_type(prolog), access(read), solutions(all),
                               file_errors(fail)]),
           catch(read_index(Index), _, true)),
    assertz(autoload_index('', -1, '')).          % read: not looked for again

read_index(Index) :-
    file_directory_name(Index, Dir),
    setup_call_cleanup(open(Index, read, In),
                       read_index_terms(In, Dir),
                       close(In)).

read_index_terms(In, Dir) :-
    read_term(In, T, []),
    (   T == end_of_file
    ->  true
    ;   (   T = index(N, A, _, Base0), atom(N), integer(A)
        ->  directory_file_path(Dir, Base0, Base),
            assertz(autoload_index(N, A, Base))
        ;   true
        ),
        read_index_terms(In, Dir)
    ).

% A module named M, analysed: the file SWI-Prolog has loaded it from,
% or library(M), when that file's module is M. The loaded modules are those of the
% analyser's start: a library that a file's expansion hook loads later does not count,
% so that the answer does not depend on the files analysed before.
module_source(M, An, Opts, Path) :-
    atom(M),
    (   startup_module(M, Path)
    ->  true
    ;   absolute_file_name(library(M), Path, [file_type(prolog), access(read), file_errors(fail)])
    ),
    module_exports(Path, An, Opts, _),
    module_done(Path, Opts, M, _, _).

import_allowed(all, _) :- !.
import_allowed(Imp, PI) :- is_list(Imp), memberchk(PI, Imp).

% An import list that certainly does not bring PI.
import_excluded(Imp, PI) :- is_list(Imp), \+ memberchk(PI, Imp), \+ memberchk(_:PI, Imp).
import_excluded(except(L), PI) :- is_list(L), memberchk(PI, L).

module_exports(Path, _, Opts, Exps) :- module_done(Path, Opts, _, Exps, _), !.
module_exports(Path, _, Opts, Exps) :-
    in_progress(Path, Opts), !,
    forall(( in_progress(P, Opts), \+ cut_short(P, Opts) ), assertz(cut_short(P, Opts))),
    empty_assoc(Exps).
module_exports(Path, An, Opts, Exps) :-
    assertz(in_progress(Path, Opts)),
    (   catch(gnd_read_source(Path, Source), _, fail),
        catch(call(An, Source, Opts, Analysis), _, fail)
    ->  record_module(An, Path, Source, Analysis, Opts),
        retractall(in_progress(Path, Opts))
    ;   retractall(in_progress(Path, Opts)),
        empty_assoc(Empty),
        assertz(module_done(Path, Opts, [], Empty, Empty))
    ),
    module_done(Path, Opts, _, Exps, _).

:- meta_predicate gnd_record_module(3, +, +, +, +).

record_module(An, Path, source(M, Items, _), Analysis, Opts) :-
    Analysis = analysis(_, Preds, _, _),
    findall(K-F, member(pred(K, _, F, _), Preds), AllL),
    (   memberchk(exports(EL), Items)
    ->  foldl(export_pi, EL, PIs0, []),
        sort(PIs0, PIs),
        pairs_keys_values(PVs, PIs, PIs),
        list_to_assoc(PVs, Exported),
        findall(K-F, ( member(K-F, AllL), get_assoc(K, Exported, _) ), OwnL)
    ;   OwnL = AllL                            % not a module: all of it is visible
    ),
    findall(ReL, ( member(reexports(P2, Imp2), Items), P2 \== unresolved,
                   module_exports(P2, An, Opts, E2), assoc_to_list(E2, L2),
                   include(reexported(Imp2), L2, ReL) ), ReLs),
    (   memberchk(reexports(unresolved, _), Items)
    ->  Unknown = ['$unknown'-1]               % it reexports what cannot be found
    ;   Unknown = []
    ),
    append([Unknown, OwnL|ReLs], ExpL0),
    sort(1, @<, ExpL0, ExpL),                 % one function a predicate
    keyed_assoc(ExpL, Exps),
    keyed_assoc(AllL, All),
    assertz(module_done(Path, Opts, M, Exps, All)),
    assertz(module_analysis(Path, Opts, Analysis)).

reexported(Imp, PI-_) :- import_allowed(Imp, PI).

% Keys are distinct predicates, so the sorted pairs make an assoc directly.
keyed_assoc(Pairs, Assoc) :- keysort(Pairs, Sorted), list_to_assoc(Sorted, Assoc).

export_pi(N/A, [N/A|T], T) :- atom(N), integer(A), !.
export_pi(N//A0, [N/A|T], T) :- atom(N), integer(A0), !, A is A0 + 2.
export_pi(_, T, T).
