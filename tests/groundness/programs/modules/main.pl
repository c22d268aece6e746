% Calls whose callee depends on what the file loads: a module that cannot be found may
% export last/2, so the library's is not taken; helper/2 comes through a reexport,
% mine/2 from a file that is not a module, lists:last/2 by its module's name.
:- use_module(nowhere_module).
:- use_module(reex).
:- ensure_loaded(plain).

p(L, X) :- last(L, X).
q(X, Y) :- helper(X, Y).
r(X, Y) :- mine(X, Y).
s(L, X) :- lists:last(L, X).
