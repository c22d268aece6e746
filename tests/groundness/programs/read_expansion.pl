% The file's own term_expansion/2,4 and goal_expansion/2,4 apply to what follows them,
% and term_expansion to end_of_file, as loading does.
term_expansion(fact(X), [p(X), q(_)]).
term_expansion(end_of_file, [last(z), end_of_file]).
term_expansion(pair(X, Y), P, [first(X), second(Y)], P).
goal_expansion(ground_it(X), X = g).
goal_expansion(atomize(X), P, atom(X), P).

fact(a).
pair(b, _).
r(X) :- ground_it(X).
s(L) :- findall(X, ( member(X, L), ground_it(X) ), L).
t(X) :- \+ \+ atomize(X), atomize(X).
