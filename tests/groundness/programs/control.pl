% Constructs the naive evaluator does not know, with answers worked out by hand.
:- module(control, [keys/1, sizes/2, safe/2, greeting//1, first/2]).
:- op(700, xfx, ===>).

keys(Ks) :- setof(K, member_of(K, [a, b]), Ks).

% The free variable L of the bagof goal is bound by it; the template is not.
sizes(L, Ns) :- bagof(N, M^(member_of(M-N, L), integer(N)), Ns).

safe(X, Y) :- catch(Y is X + 1, _, Y = error).

greeting(Name) --> [hello], name(Name).

name(N) --> [N], { atom(N) }.

first(X, Y) :- X ===> Y.

X ===> Y :- Y = f(X).

member_of(X, [X|_]).
member_of(X, [_|T]) :- member_of(X, T).

last_of([X], R) => R = X.
last_of([_|T], R) => last_of(T, R).

:- if(current_prolog_flag(bounded, false)).
big(X) :- X is 2 ** 100.
:- else.
big(X) :- X = none(_).
:- endif.

:- dynamic counter/1.
counter(0).

tick(N) :- counter(N).
