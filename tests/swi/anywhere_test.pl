% library(bdds) from a folder outside the checkout: with absolute -p paths, and with no
% flag at all after README's init.pl set-up (a private HOME); and, where the binding was
% not built, one message saying what to build instead of the loader's errors.

:- module(anywhere_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(aggregate)).
:- use_module(library(apply)).
:- use_module(library(process)).
:- use_module(library(readutil)).
:- use_module(child).

query('use_module(library(bdds)), bdd_variable(7,X), with_output_to(string(S), bdd_print(X)), S == "(7)\\n"').

% A fresh folder that is not inside the checkout.
outside(Dir) :-
    tmp_file(bdds_outside, Dir),
    make_directory(Dir),
    absolute_file_name(library(bdds), Pl, [file_type(prolog), access(read)]),
    file_directory_name(Pl, Prolog), file_directory_name(Prolog, Root),
    \+ sub_atom(Dir, 0, _, _, Root).

binding_dirs(Prolog, Foreign) :-
    absolute_file_name(library(bdds), Pl, [file_type(prolog), access(read)]),
    file_directory_name(Pl, Prolog),
    absolute_file_name(foreign(bdds_swi), Lib, [file_type(executable), access(read)]),
    file_directory_name(Lib, Foreign).

:- begin_tests(bdds_from_anywhere).

test(absolute_paths_from_outside) :-
    query(Q), outside(Dir),
    swipl_child(['-g', Q, '-t', halt], [cwd(Dir)], Text),
    Text == "",
    delete_directory(Dir).

test(init_file_set_up_then_no_flags) :-
    query(Q), outside(Home),
    binding_dirs(Prolog, Foreign),
    directory_file_path(Home, '.config/swi-prolog', ConfigDir),
    make_directory_path(ConfigDir),
    directory_file_path(ConfigDir, 'init.pl', Init),
    setup_call_cleanup(open(Init, write, Out),
                       format(Out, ":- multifile user:file_search_path/2.~n\c
                                    user:file_search_path(library, ~q).~n\c
                                    user:file_search_path(foreign, ~q).~n", [Prolog, Foreign]),
                       close(Out)),
    current_prolog_flag(executable, Swipl),
    atom_concat(Home, '/.config', Config), atom_concat(Home, '/.local/share', Data),
    process_create(Swipl, ['-g', Q, '-t', halt],
                   [ cwd(Home), environment(['HOME'=Home, 'XDG_CONFIG_HOME'=Config, 'XDG_DATA_HOME'=Data]),
                     stdout(pipe(O)), stderr(pipe(E)), process(Pid) ]),
    read_string(O, _, Text), read_string(E, _, Err), close(O), close(E),
    process_wait(Pid, Status),
    delete_directory_and_contents(Home),
    Status-Text-Err == exit(0)-""-"".

% An empty foreign folder (nothing built), and one holding the binding without libbdds.
test(not_built_says_what_to_build, [forall(member(Built, [nothing, binding_only]))]) :-
    outside(Dir),
    (   Built == binding_only
    ->  binding_dirs(_, Foreign),
        directory_file_path(Foreign, 'bdds_swi.so', Binding),
        directory_file_path(Dir, 'bdds_swi.so', Copy),
        copy_file(Binding, Copy)
    ;   true
    ),
    swipl_child(['-g', 'use_module(library(bdds)), catch(bdd_true(_), error(E, _), (print(E), nl))', '-t', halt],
                [foreign(Dir), stderr], Text),
    delete_directory_and_contents(Dir),
    aggregate_all(count, sub_string(Text, _, _, _, "library(bdds): "), 1),
    once(sub_string(Text, _, _, _, "cmake --build")),
    once(sub_string(Text, _, _, _, "existence_error(foreign_library,bdds_swi)")),
    \+ sub_string(Text, _, _, _, "Exported procedure"),
    \+ sub_string(Text, _, _, _, "open_shared_object").

:- end_tests(bdds_from_anywhere).
