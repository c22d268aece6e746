% PlDoc coverage of a library module: every predicate it exports has a PlDoc comment whose
% mode line names it with its arity and a determinism (det or semidet), as collected by a
% child swipl with doc_collect(true) (it must be on before the module loads).

:- module(pldoc_coverage, [pldoc_coverage/3]).
:- use_module(library(apply)).
:- use_module(library(lists)).
:- use_module(library(yall)).
:- use_module(child).

%!  pldoc_coverage(+Module, -Undocumented, -Wrong) is det.
%
%   Undocumented lists the exports of library(Module) without a comment, Wrong those whose
%   comment does not start with a mode line for them, as PI-Line.
pldoc_coverage(Module, Undocumented, Wrong) :-
    format(string(G), "use_module(library(pldoc)), use_module(library(pldoc/doc_process)), doc_collect(true), use_module(library(~w)), module_property(~w, exports(Ex)), forall(member(PI, Ex), (( doc_comment(~w:PI, _, _, C) -> split_string(C, \"\\n\", \"\", [L|_]), writeq(documented(PI, L)) ; writeq(undocumented(PI)) ), nl))",
           [Module, Module, Module]),
    swipl_child(['-g', G, '-t', halt], Text),
    split_string(Text, "\n", "", Lines0), exclude(==(""), Lines0, Lines),
    maplist([L, T]>>term_string(T, L), Lines, Terms),
    module_property(Module, exports(Ex)), length(Ex, N), length(Terms, N),
    findall(PI, member(undocumented(PI), Terms), Undocumented),
    findall(PI-L, ( member(documented(PI, L), Terms), \+ mode_line(PI, L) ), Wrong).

% "%!  name(+A, -B) is det." (or semidet) with as many arguments as the predicate has.
mode_line(Name/Arity, Line) :-
    string_concat("%!  ", Rest, Line),
    (   sub_string(Rest, B, _, 0, " is det.") ; sub_string(Rest, B, _, 0, " is semidet.") ), !,
    sub_string(Rest, 0, B, _, Head),
    term_string(T, Head),
    functor(T, Name, Arity).
