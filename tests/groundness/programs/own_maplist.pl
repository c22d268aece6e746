% maplist/3 imported by name from a module of its own: not library(apply)'s closure.
:- use_module(modules/mymap, [maplist/3]).
m(L, R) :- maplist(atom_length, L, R).
