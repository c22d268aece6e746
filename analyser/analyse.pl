% Pos groundness analyser: prints, for every predicate of a Prolog source file, in source
% order, the arguments that are ground whenever a call succeeds.
%
%   swipl analyser/analyse.pl -- [--paths] [--stats] [--no-imports] FILE.pl ...
%
% --paths also prints each predicate's groundness function as its paths to true
% (bdd_print/1), argument numbers counted from 1 as in the list. --stats writes the
% clause count, the fixpoint's rounds and the CPU seconds of reading and of analysing to
% standard error. --no-imports gives calls into other modules no information instead of
% analysing the modules they reach. What cannot be read or analysed is reported on standard error as
% FILE:LINE: message and skipped. Exit status 0, 1 when a file cannot be opened, 2 for
% bad usage.

% library(bdds) and its foreign part are looked for after any -p given on the command
% line, in this checkout: prolog/ and build/ one level above this file.
:- prolog_load_context(directory, Dir),
   directory_file_path(Dir, '..', Root0),
   absolute_file_name(Root0, Root),
   directory_file_path(Root, prolog, Lib),
   directory_file_path(Root, build, Build),
   assertz(user:file_search_path(library, Lib)),
   assertz(user:file_search_path(foreign, Build)),
   (   absolute_file_name(library(bdds), _, [file_type(prolog), access(read), file_errors(fail)]),
       absolute_file_name(foreign(bdds_swi), Binding, [file_type(executable), access(read),
                                                       file_errors(fail)]),
       file_directory_name(Binding, BuildDir),          % the binding loads libbdds beside it
       current_prolog_flag(shared_object_extension, Ext),
       file_name_extension(libbdds, Ext, CoreName),
       directory_file_path(BuildDir, CoreName, Core),
       exists_file(Core)
   ->  true
   ;   format(user_error,
              "analyse.pl: library(bdds) is not built: build it in ~w with~n    cmake -S . -B build -G Ninja -DBDDS_TESTS=OFF -DBDDS_BENCH=OFF && cmake --build build~nor give its place with swipl -p library=DIR/prolog -p foreign=DIR/build~n",
              [Root]),
       halt(1)
   ).

:- use_module(analysis).
:- use_module(output).

:- initialization(main, main).

main :-
    current_prolog_flag(argv, Argv),
    options(Argv, Opts, Files),
    (   Files == []
    ->  usage, halt(2)
    ;   true
    ),
    length(Files, NF),
    foldl(analyse(Opts, NF), Files, 0, Status),
    halt(Status).

options([], [], []).
options([A|As], Opts, Files) :-
    (   A == '--paths' -> Opts = [paths|Os], options(As, Os, Files)
    ;   A == '--stats' -> Opts = [stats|Os], options(As, Os, Files)
    ;   A == '--no-imports' -> Opts = [no_imports|Os], options(As, Os, Files)
    ;   atom_concat('--domain=', D, A), memberchk(D, [pos, sharing, both])
    ->  Opts = [domain(D)|Os], options(As, Os, Files)
    ;   atom_concat('--format=', F, A), memberchk(F, [text, prolog])
    ->  Opts = [format(F)|Os], options(As, Os, Files)
    ;   ( A == '--help' ; A == '-h' ) -> usage, halt(0)
    ;   sub_atom(A, 0, _, _, '--') -> format(user_error, "analyse.pl: unknown option ~w~n", [A]),
                                      usage, halt(2)
    ;   Files = [A|Fs], options(As, Opts, Fs)
    ).

usage :-
    format(user_error,
           "usage: swipl analyser/analyse.pl -- [--domain=pos|sharing|both] [--format=text|prolog] [--paths] [--stats] [--no-imports] FILE.pl ...~n",
           []).

analyse(Opts, NF, File, S0, S) :-
    (   NF > 1 -> format("% ~w~n", [File]) ; true ),
    ( memberchk(no_imports, Opts) -> Imports = false ; Imports = true ),
    ( memberchk(domain(D), Opts) -> true ; D = pos ),
    catch(gnd_analyse_file(File, Analysis, [imports(Imports), domain(D)]), E, true),
    (   nonvar(E)
    ->  message_to_codes(E, Text),
        format(user_error, "analyse.pl: ~w: ~s~n", [File, Text]),
        S = 1
    ;   gnd_print_analysis(Opts, File, Analysis),
        S = S0
    ).

message_to_codes(E, Text) :-
    (   E = error(existence_error(source_sink, F), _)
    ->  format(codes(Text), "cannot open ~w", [F])
    ;   format(codes(Text), "~q", [E])
    ).
