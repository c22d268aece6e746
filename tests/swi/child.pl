% A child swipl that loads library(bdds) from the same folders as this one, with its
% standard output read back as one string (a pipe: fully buffered on both sides). Options:
% stderr (its standard error goes into the same pipe), cwd(Dir), foreign(Dir) in place of
% this one's foreign folder, environment(Name=Value list) added to its environment.

:- module(swi_child, [swipl_child/2, swipl_child/3, swipl_child_argv/2]).
:- use_module(library(process)).
:- use_module(library(readutil)).

swipl_child(Args, Text) :- swipl_child(Args, [], Text).

swipl_child(Args, Options, Text) :-
    swipl_child_argv(Options, Argv0),
    append(Argv0, Args, Argv),
    current_prolog_flag(executable, Swipl),
    (   memberchk(cwd(Dir), Options) -> Cwd0 = [cwd(Dir)] ; Cwd0 = [] ),
    (   memberchk(environment(Env), Options) -> Cwd = [environment(Env)|Cwd0] ; Cwd = Cwd0 ),
    (   memberchk(stderr, Options)
    ->  process_create(path(sh), ['-c', 'exec "$0" "$@" 2>&1', Swipl|Argv], [stdout(pipe(Out)), process(Pid)|Cwd])
    ;   process_create(Swipl, Argv, [stdout(pipe(Out)), process(Pid)|Cwd])
    ),
    read_string(Out, _, Text), close(Out),
    process_wait(Pid, exit(0)).

% The options of a child swipl that loads library(bdds) from this one's folders.
swipl_child_argv(Options, Argv) :-
    (   memberchk(foreign(ForeignDir), Options)
    ->  true
    ;   absolute_file_name(foreign(bdds_swi), Lib, [file_type(executable), access(read)]),
        file_directory_name(Lib, ForeignDir)
    ),
    absolute_file_name(library(bdds), Pl, [file_type(prolog), access(read)]),
    file_directory_name(Pl, LibDir),
    format(atom(Foreign), 'foreign=~w', [ForeignDir]),
    format(atom(Library), 'library=~w', [LibDir]),
    Argv = ['--no-packs', '-q', '-p', Library, '-p', Foreign].
