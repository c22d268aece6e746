% Analyses in threads at once: each file's analysis is one session of the store and its
% state is the thread's own, so 32 threads analysing 32 files give each file exactly
% the output that one thread gives.

:- module(thread_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(bdds_pos), [pos_session/1]).
:- use_module(util).
:- prolog_load_context(directory, D),
   directory_file_path(D, '../../analyser/output', O),
   use_module(O, [gnd_print_analysis/3]).

thread_files(Files) :-
    findall(F, ( member(P, [lists, qsort, arith, mutual, builtins, sort4, control, imports,
                            autoload, meta, 'modules/inner', 'modules/main', 'modules/reex']),
                 program_file(P, F) ), Fs1),
    findall(F, ( member(L, [lists, apply, pairs, assoc, ordsets, rbtrees, ugraphs, option,
                            error, aggregate, occurs, terms, strings, readutil, sort, gensym,
                            nb_set, dicts, yall]),
                 absolute_file_name(library(L), F, [file_type(prolog), access(read)]) ), Fs2),
    append(Fs1, Fs2, Fs),
    length(Files, 32),
    append(Files, _, Fs).

% Pos with imports on the test programs, without on the library files; both domains,
% without imports, on every fourth file.
file_options(I, Opts) :-
    (   I mod 4 =:= 0
    ->  Opts = [imports(false), domain(both)]
    ;   I =< 13
    ->  Opts = [imports(true), domain(pos)]
    ;   Opts = [imports(false), domain(pos)]
    ).

output(I-File, I-Text) :-
    file_options(I, Opts),
    with_output_to(string(Text),
                   pos_session(( gnd_analyse_file(File, Analysis, Opts),
                                 gnd_print_analysis([paths|Opts], File, Analysis) ))).

:- begin_tests(groundness_threads).

test(same_output_in_32_threads) :-
    thread_files(Files),
    numlist(1, 32, Is),
    pairs_keys_values(Jobs, Is, Files),
    maplist(output, Jobs, Alone),
    maplist([J, Id]>>thread_create(( output(J, R), thread_exit(R) ), Id, []), Jobs, Ids),
    maplist([Id, R]>>thread_join(Id, exited(R)), Ids, Together),
    assertion(Together == Alone).

:- end_tests(groundness_threads).
