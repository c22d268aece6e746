% Meta-calls whose closure or goal the clause shows: library(yall) lambdas (copied at
% each call but for the variables before /) and the all-solutions predicates. The answers,
% worked out by hand, are in prec_known_test.pl.
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(aggregate)).

sum(L, S) :- foldl([X, A0, A]>>(A is A0 + X), L, 0, S).
scale(K, L1, L2) :- maplist([X, Y]>>(Y is X * K), L1, L2).
fill(K, L) :- maplist({K}/[X]>>(X = K), L).
copies(K, L) :- maplist([X]>>(X = K), L).
keyed(K, L, Ps) :- maplist([X, K-X]>>true, L, Ps).
twice(X, Y) :- call([A, B]>>(B = f(A, A)), X, Y).
extra(X, Y) :- call([A]>>atom_length(A), X, Y).
all(L, R) :- findall(X, member(X, L), R).
later(R) :- all([Y], R), Y = a.
keys(R) :- L = [a-1, b-2], findall(K, member(K-_, L), R).
bag(L, R) :- is_list(L), bagof(X, member(X, L), R).     % on an open list it grows without end
set(L, R) :- is_list(L), setof(X, member(X, L), R).
count(L, N) :- aggregate_all(count, member(_, L), N).
biggest(L, M) :- aggregate_all(max(X), member(X, L), M).
atoms(L, R) :- include(atom, L, R).
others(L, R) :- exclude(atom, L, R).
split(L, I, E) :- partition(integer, L, I, E).
lengths(L, Ns) :- convlist([X, N]>>atom_length(X, N), L, Ns).
fixed(L, R) :- include(=(a), L, R).              % the closure's bindings stay
peak(L, M) :- aggregate_all(max(X), member(X, L), M0), M = M0.   % M0 is unbound at the call
branch(R) :- ( L = [a], findall(X, member(X, L), R) ; R = [] ).
tail(L, T, R) :- findall(X, member(X, L), R, T).
pair_copies(B, C, X, Y) :- call([P, Q]>>(P = B, Q = C), X, Y).
aliased_copies(X, Y) :- pair_copies(f(Z), g(Z), X, Y).   % yall's copy: X and Y share a new Z
inside(A, B, R) :- A = f(B), findall(X, (atom(B), X = A), R).   % A is ground once B is, inside
