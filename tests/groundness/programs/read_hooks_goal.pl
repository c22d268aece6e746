% A goal that a hook of a used module may rewrite: its predicate keeps no claim.
:- use_module(read_hooks_lib).
u(X) :- twice(X).
v(X) :- X = a.
