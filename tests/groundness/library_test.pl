% The command on SWI-Prolog's own library sources: it ends normally, reports nothing on
% standard error and prints a line for every predicate that SWI-Prolog, loading the same
% file, says the file defines. Each run is bounded (five minutes, then it fails).

:- module(library_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(command_test).

library_source(L, File) :-
    member(L, [lists, apply, ordsets, assoc, rbtrees, ugraphs]),
    absolute_file_name(library(L), File, [file_type(prolog), access(read)]).

% The predicates SWI-Prolog's loader defines in the file's module. '$autoload'/3 is made by
% the loader from :- autoload/2 directives and is not in the source.
defined(File, Texts) :-
    use_module(File),
    module_property(M, file(File)),
    findall(N/A, ( current_predicate(M:N/A), N \== '$autoload',
                   functor(H, N, A), \+ predicate_property(M:H, imported_from(_)) ),
            Texts0),
    sort(Texts0, Texts).

printed(Lines, Keys) :-
    findall(K, ( member(Li, Lines), sub_string(Li, B, _, _, ": ground on success: ["),
                 sub_string(Li, 0, B, _, KS), term_string(K, KS) ),
            Keys0),
    sort(Keys0, Keys).

:- begin_tests(groundness_library).

test(swi_library_source, [forall(library_source(_, File))]) :-
    run_analyser([File], Out, Err, Status),
    assertion(Status == 0),
    assertion(Err == []),
    length(Out, NLines),
    printed(Out, Keys),
    assertion(length(Keys, NLines)),           % one line per predicate, no repeats
    defined(File, Defined),
    subtract(Defined, Keys, Missing),
    assertion(Missing == []).

:- end_tests(groundness_library).
