% A term that a hook of a used module may rewrite: nothing keeps a claim.
:- use_module(read_hooks_lib).
:- make_facts(b).
w(X) :- X = a.
