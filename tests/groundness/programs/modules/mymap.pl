% A maplist/3 of its own, which a file may import instead of library(apply)'s.
:- module(mymap, [maplist/3]).
maplist(_, _, _).
