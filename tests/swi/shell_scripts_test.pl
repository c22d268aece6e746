% The shell's goal scripts that call the library (tests/shell/*.pl) run inside swipl too, through shell_answers.pl, and must give the very answers of their
% .out files: the two hosts are held to the same answers on the same cases. Where they differ
% on purpose (a list argument that is no proper list: the shell reads it up to its tail, as
% the original host does, library(bdds) raises must_be(list, L)'s error), NAME.swi.out holds
% swipl's answers, and only those lines may differ from NAME.out.

:- module(shell_scripts_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(readutil)).
:- use_module(child).

:- prolog_load_context(directory, Here),
   directory_file_path(Here, '../shell', Shell),
   directory_file_path(Here, 'shell_answers.pl', Runner),
   assertz(shell_dir(Shell)), assertz(runner(Runner)).

% The scripts that call the library's predicates and whose directives ask nothing of the
% shell's own command line (no `% args:`, no `% exit:`).
library_script(Script, Expected) :-
    shell_dir(Dir),
    directory_file_path(Dir, '*.pl', Pattern),
    expand_file_name(Pattern, Scripts),
    member(Script, Scripts),
    file_name_extension(Base, pl, Script),
    file_name_extension(Base, out, Expected),
    exists_file(Expected),
    read_file_to_string(Script, Text, []),
    once(sub_string(Text, _, _, _, "bdd_")),
    directives(Script, Ds),
    \+ memberchk(args-_, Ds),
    \+ memberchk(exit-_, Ds).

% `% key: value` lines among the first five, the key one word.
directives(Script, Ds) :-
    setup_call_cleanup(open(Script, read, In), first_lines(In, 5, Lines), close(In)),
    convlist(directive, Lines, Ds).

directive(Line, K-V) :-
    string_concat("% ", Rest, Line),
    sub_string(Rest, B, 1, A, ":"), !,
    sub_string(Rest, 0, B, _, KS), split_string(KS, " ", "", [KS]),
    sub_string(Rest, _, A, 0, V0), normalize_space(string(V), V0),
    atom_string(K, KS).

first_lines(_, 0, []) :- !.
first_lines(In, N, Lines) :-
    read_line_to_string(In, L),
    (   L == end_of_file -> Lines = []
    ;   N1 is N - 1, Lines = [L|Rest], first_lines(In, N1, Rest)
    ).

:- begin_tests(bdds_shell_scripts).

% Where swipl's answers differ, they differ only on improper lists, line for line.
test(differences_only_on_improper_lists, forall(( library_script(Script, Out),
                                                  file_name_extension(B, out, Out),
                                                  file_name_extension(B, 'swi.out', Swi),
                                                  exists_file(Swi) ))) :-
    read_file_to_string(Out, O, []), read_file_to_string(Swi, S, []),
    split_string(O, "\n", "", Os), split_string(S, "\n", "", Ss),
    length(Os, N), length(Ss, N),
    forall(( nth1(I, Os, LO), nth1(I, Ss, LS), LO \== LS ),
           list_error_line(LS)).

list_error_line(Line) :-
    (   sub_string(Line, 0, _, _, "ERROR: error(instantiation_error,")
    ;   sub_string(Line, 0, _, _, "ERROR: error(type_error(list,")
    ), !.

test(the_library_scripts_are_found) :-
    findall(B, (library_script(S, _), file_base_name(S, B)), Bs),
    subset(['library.pl', 'predicates.pl', 'input_errors.pl'], Bs).

test(same_answers_as_the_shell, forall(library_script(Script, Expected0))) :-
    runner(Runner),
    swipl_child([Runner, '--', Script], Text),
    file_name_extension(Base, out, Expected0), file_name_extension(Base, 'swi.out', Swi),
    (   exists_file(Swi) -> Expected = Swi ; Expected = Expected0 ),
    read_file_to_string(Expected, Want, []),
    (   Text == Want
    ->  true
    ;   format(user_error, "~w:~ngot:~n~s~nwanted:~n~s~n", [Script, Text, Want]), fail
    ).

:- end_tests(bdds_shell_scripts).
