% Operators of library(clpfd), whose module header follows :- encoding(utf8).
:- use_module(library(clpfd)).

p(a).
p(X) :- X #> 0.

q(X, Y) :- X in 1..3, Y = X.
