:- module(reex, []).
:- reexport(inner).
