% Built-ins as analysers usually treat them, and control constructs.
name_arity(T, N, A) :- functor(T, N, A).

first_arg(T, A) :- arg(1, T, A).

univ(T, L) :- T =.. L.

same(X, Y) :- X == Y.

copy(X, Y) :- copy_term(X, Y).

ground_copy(X, Y) :- atom(X), copy_term(X, Y).

all_of(X, L) :- findall(Y, member_of(Y, X), L).

constants(L) :- findall(X, member_of(X, [a, b]), L).

member_of(X, [X|_]).
member_of(X, [_|T]) :- member_of(X, T).

pick(X, Y, Z) :- ( X = a -> Z = Y ; Z = b ).

either(X, Y) :- ( X = f(Y) ; X = g(Y, Y) ; integer(X) ).

not_there(X, Y) :- \+ X = Y, Y = X.

never(X) :- X = a, fail.

unify(X, Y) :- f(X, Y) = f(Y, a).

mixed(X, Y, Z) :- X = [A|B], A > 0, ( B == Y -> Z = A ; Z = B ), length(B, _).
