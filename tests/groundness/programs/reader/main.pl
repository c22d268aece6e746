% The reader: operators from a used module and from op/3, an included file, a syntax
% error in the middle, a condition the reader cannot decide, a clause it cannot read.
:- module(main, [rule/2]).
:- use_module(ops_def).
:- op(650, xfx, ==>).
:- include(included).

rule(X ~~> Y, Y) :- atom(X).

broken(X) :- X = (a b c).

after(X ==> Y) :- integer(X), integer(Y).

:- if(some_unknown_condition).
both(X) :- X = 1.
:- else.
both(_).
:- endif.

"not a clause".

last(X) :- inc_fact(X).
