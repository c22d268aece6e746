% The other file of the program: calls of predicates that read_program_a.pl defines,
% and shared/1, which both define.
d(L, R) :- delete(L, x, R).
e(X) :- helper(X).
shared(_).
