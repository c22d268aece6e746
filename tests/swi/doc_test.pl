% Every predicate that library(bdds) exports has a PlDoc comment whose mode line names it
% with its arity and a determinism (pldoc_coverage.pl).

:- module(doc_test, []).
:- use_module(library(plunit)).
:- use_module(library(bdds)).
:- use_module(pldoc_coverage).

:- begin_tests(bdds_pldoc).

test(every_export_documented, true(Undocumented-Wrong == []-[])) :-
    pldoc_coverage(bdds, Undocumented, Wrong).

:- end_tests(bdds_pldoc).
