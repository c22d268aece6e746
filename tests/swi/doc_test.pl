% Every predicate that library(bdds) exports has a PlDoc comment whose mode line names it
% with its arity and a determinism, as collected by a child swipl with doc_collect(true).

:- module(doc_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(child).

:- begin_tests(bdds_pldoc).

% The child writes one term a line: documented(PI, ModeLine) or undocumented(PI).
test(every_export_documented, true(Undocumented-Wrong == []-[])) :-
    G = 'use_module(library(pldoc)), use_module(library(pldoc/doc_process)), doc_collect(true), use_module(library(bdds)), module_property(bdds, exports(Ex)), forall(member(PI, Ex), (( doc_comment(bdds:PI, _, _, C) -> split_string(C, "\\n", "", [L|_]), writeq(documented(PI, L)) ; writeq(undocumented(PI)) ), nl))',
    swipl_child(['-g', G, '-t', halt], Text),
    split_string(Text, "\n", "", Lines0), exclude(==(""), Lines0, Lines),
    maplist([L, T]>>term_string(T, L), Lines, Terms),
    length(Terms, 23),
    findall(PI, member(undocumented(PI), Terms), Undocumented),
    findall(PI-L, (member(documented(PI, L), Terms), \+ mode_line(PI, L)), Wrong).

:- end_tests(bdds_pldoc).

% "%!  name(+A, -B) is det." with as many arguments as the predicate has.
mode_line(Name/Arity, Line) :-
    string_concat("%!  ", Rest, Line),
    sub_string(Rest, B, _, 0, " is det."), sub_string(Rest, 0, B, _, Head),
    term_string(T, Head),
    functor(T, Name, Arity).
