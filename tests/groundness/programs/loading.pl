% What loading does that a plain reading misses: dict functional notation, a flag the
% file creates, declarations in conjunctions and with options, tabling modes.
:- create_prolog_flag(my_variant, loose, []).

f(D, X) :- X = D.a.
g(D, X-Y) :- D.a = X-Y.

:- if(current_prolog_flag(my_variant, loose)).
r(_).
:- else.
r(a).
:- endif.

:- dynamic(d/1), dynamic(e/1).
:- dynamic([h/1], [incremental(true)]).
:- table t/1 as dynamic.
:- table sp(_, lattice(shortest/3)).

d(a).
e(a).
h(a).
t(a).
sp(a, 1).
shortest(X, Y, Z) :- ( X =< Y -> Z = X ; Z = Y ).
