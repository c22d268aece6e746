% Hooks of SWI-Prolog's own libraries, run as loading runs them: library(record)'s
% term_expansion makes point_x/2 and the rest; library(debug)'s goal_expansion leaves
% debug/3 alone unless optimising.
:- use_module(library(record)).
:- use_module(library(debug)).
:- record point(x:integer=0, y).
p(X) :- debug(foo, "x ~w", [X]), X = a.
