% The analyser's command: for every predicate of a Prolog source file, in source order,
% the arguments that are ground whenever a call succeeds (Pos) and the sharing among its
% arguments (set-sharing). `swipl analyser/analyse.pl -- --help` lists the options. What
% cannot be read or analysed is reported on standard error as FILE:LINE: message and
% skipped. Exit status 0, 1 when a file cannot be opened, 2 for bad usage.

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
:- use_module(reader, [gnd_module_file/1]).
:- use_module(output).
:- use_module(library(bdds), [bdds_version/1]).
:- use_module(library(bdds_pos), [pos_session/1]).


:- initialization(main, main).

main :-
    current_prolog_flag(argv, Argv),
    options(Argv, Opts, Args),
    (   Args == []
    ->  usage(user_error), halt(2)
    ;   true
    ),
    foldl(expand_argument, Args, Files0, []),
    append(Files0, Files),
    length(Files, NF),
    program_files(Opts, Files, Program),
    pos_session(foldl(analyse(Opts, NF, Program), Files, 0-none, Status-_)),
    halt(Status).

% The files that are not modules, analysed together as one program (unless --separate):
% loaded together, their predicates would all be in module user.
program_files(Opts, Files, Program) :-
    (   memberchk(separate, Opts)
    ->  Program = []
    ;   include([F]>>( \+ cannot_open(F, _), \+ gnd_module_file(F) ), Files, Program0),
        ( Program0 = [_, _|_] -> Program = Program0 ; Program = [] )
    ).

% One session for the whole command, so that a module imported by several files is
% analysed once: each file keeps the store and the modules of the files before it.

options([], [], []).
options([A|As], Opts, Files) :-
    (   A == '--paths' -> Opts = [paths|Os], options(As, Os, Files)
    ;   A == '--stats' -> Opts = [stats|Os], options(As, Os, Files)
    ;   A == '--no-imports' -> Opts = [no_imports|Os], options(As, Os, Files)
    ;   A == '--separate' -> Opts = [separate|Os], options(As, Os, Files)
    ;   atom_concat('--domain=', D, A), memberchk(D, [pos, sharing, both])
    ->  Opts = [domain(D)|Os], options(As, Os, Files)
    ;   atom_concat('--format=', F, A), memberchk(F, [text, prolog])
    ->  Opts = [format(F)|Os], options(As, Os, Files)
    ;   A == '-r', As = [Dir|As1] -> Files = [dir(Dir)|Fs], options(As1, Opts, Fs)
    ;   ( A == '--help' ; A == '-h' ) -> usage(user_output), halt(0)
    ;   A == '--version' -> version, halt(0)
    ;   sub_atom(A, 0, _, _, '-'), A \== '-'
    ->  format(user_error, "analyse.pl: unknown option ~w~n", [A]),
        usage(user_error), halt(2)
    ;   Files = [A|Fs], options(As, Opts, Fs)
    ).

usage(S) :-
    format(S, "usage: swipl analyser/analyse.pl -- [OPTION]... FILE.pl|DIR ...~n~n", []),
    forall(option_text(O, T), format(S, "  ~w~t~30|~w~n", [O, T])).

option_text('--domain=pos|sharing|both', 'groundness (Pos, the default), set-sharing, or both').
option_text('--format=text|prolog', 'lines (the default) or one analysis/2 fact a predicate').
option_text('--paths', 'also each Pos function\'s paths to true').
option_text('--stats', 'counts and CPU seconds on standard error').
option_text('--no-imports', 'calls into other modules give no information').
option_text('--separate', 'each file that is not a module on its own, not one program').
option_text('-r DIR', 'every .pl file under DIR (as DIR alone does)').
option_text('--version', 'the version of library(bdds)').
option_text('--help, -h', 'this list').

version :-
    bdds_version(V),
    format("analyse.pl (bdds) ~w~n", [V]).

% A directory stands for the .pl files under it, in standard order of their paths.
expand_argument(A, [Files|T], T) :-
    (   A = dir(Dir) -> true ; Dir = A ),
    (   exists_directory(Dir)
    ->  findall(F, directory_member(Dir, F, [extensions([pl]), recursive(true)]), Fs0),
        sort(Fs0, Files)
    ;   Files = [Dir]
    ).

analyse(Opts, NF, Program, File, S0-P0, S-P) :-
    (   NF > 1 -> format("% ~w~n", [File]) ; true ),
    (   cannot_open(File, Reason)
    ->  format(user_error, "analyse.pl: ~w: cannot open: ~w~n", [File, Reason]),
        S = 1, P = P0
    ;   ( memberchk(no_imports, Opts) -> Imports = false ; Imports = true ),
        ( memberchk(domain(D), Opts) -> true ; D = pos ),
        AOpts = [imports(Imports), domain(D), keep_modules(true)],
        (   memberchk(File, Program)
        ->  (   P0 == none
            ->  catch(gnd_analyse_program(Program, P, AOpts), E0, P = failed(E0))
            ;   P = P0
            ),
            (   P = failed(E)
            ->  true
            ;   catch(( gnd_program_file(P, File, Analysis),
                        print_analysis(Opts, File, Analysis) ), E, true)
            )
        ;   P = P0,
            catch(( gnd_analyse_file(File, Analysis, AOpts),
                    print_analysis(Opts, File, Analysis) ),
                  E, true)
        ),
        (   nonvar(E)
        ->  message_to_codes(E, Text),
            format(user_error, "analyse.pl: ~w: ~s~n", [File, Text]),
            S = 1
        ;   S = S0
        )
    ).

print_analysis(Opts, File, Analysis) :-
    gnd_print_analysis(Opts, File, Analysis),
    (   Analysis = analysis(_, [], _, _), \+ memberchk(format(prolog), Opts)
    ->  format("no predicates~n")
    ;   true
    ).

% The reason the system gives, such as "No such file or directory", "Permission denied"
% or "Is a directory" (for a directory named with a pattern of no .pl files, or one
% that cannot be listed).
cannot_open(File, Reason) :-
    (   exists_directory(File)
    ->  Reason = 'Is a directory'
    ;   catch(setup_call_cleanup(open(File, read, In), peek_char(In, _), close(In)), E, true),
        nonvar(E),
        (   E = error(_, context(_, Msg)), atomic(Msg) -> Reason = Msg
        ;   format(atom(Reason), "~q", [E])
        )
    ).

message_to_codes(E, Text) :-
    (   E = error(existence_error(source_sink, F), _)
    ->  format(codes(Text), "cannot open ~w", [F])
    ;   format(codes(Text), "~q", [E])
    ).
