% Control constructs and meta-calls the analyser models itself, each in a clause of its
% own, for the soundness test to run with every mix of sample arguments.
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(aggregate)).

all(L, R) :- findall(X, member(X, L), R).
all_tail(L, T, R) :- findall(X, member(X, L), R, T).
count(L, N) :- aggregate_all(count, member(_, L), N).
total(L, S) :- aggregate_all(sum(X), member(X, L), S).
biggest(L, M) :- aggregate_all(max(X), member(X, L), M).
bag(L, B) :- aggregate_all(bag(X), member(X, L), B).
set(L, B) :- aggregate_all(set(X), member(X, L), B).
% Over a finite generator: bagof/3 on an open list grows without end.
bag_of(L, B) :- bagof(X, two(X, L), B).
set_of(L, K, B) :- setof(X, two(K-X, L), B).
set_of_all(L, B) :- setof(X, K^two(K-X, L), B).
two(X, [X, _]).
two(X, [_, X]).
every(L) :- forall(member(X, L), atom(X)).
caught(A, N) :- catch(atom_length(A, N), _, N = none).
text(A, S) :- with_output_to(string(S), write(A)).
first(L, X) :- once(member(X, L)).
absent(X, L) :- \+ member(X, L).
maybe(X, L) :- ignore(member(X, L)).
closure(A, N) :- call(atom_length, A, N).
closure2(G, A, N) :- call(G, A, N).
grammar(L, R) :- phrase(digits(D), L, R), D \== [].
lengths(Ls, Ns) :- maplist(length, Ls, Ns).
sum_all(L, S) :- foldl([X, S0, S1]>>(S1 is S0 + X), L, 0, S).
pairs_of(K, L, Ps) :- maplist([X, K-X]>>true, L, Ps).
cleanup(X, Y) :- setup_call_cleanup(true, X = Y, true).
soft(X, Y) :- ( member(X, [a, b]) *-> Y = X ; Y = none ).
ite(X, Y) :- ( X == a -> Y = 1 ; Y = X ).

digits([D|T]) --> digit(D), digits(T).
digits([]) --> [].
digit(D) --> [D], { code_type(D, digit) }.
