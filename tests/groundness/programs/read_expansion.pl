% The file's own term_expansion/2 and goal_expansion/2 apply to what follows them, and
% term_expansion to end_of_file, as loading does.
term_expansion(fact(X), [p(X), q(_)]).
term_expansion(end_of_file, [last(z), end_of_file]).
goal_expansion(ground_it(X), X = g).

fact(a).
r(X) :- ground_it(X).
s(L) :- findall(X, ( member(X, L), ground_it(X) ), L).
