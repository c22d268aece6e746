% Expansion hooks for every file loaded after this module.
:- module(read_hooks_lib, [twice/1]).
user:term_expansion((:- make_facts(N)), [fact(N)]).
system:goal_expansion(twice(X), X = a).
twice(_).
