% The built-ins true/0, fail/0, nl/0, write/1, =/2, ==/2 and \==/2, and conjunction, which
% runs its goals left to right and stops at the first that fails or raises an error.
true.
fail.
true, true, true.
nl.
write(hello), nl.
write('hello world'), nl, write([a, 'B c', "d"]), nl.
write(f('A', -1, - 1, 1 - -1, 'x'+'Y', (a :- b, c))), nl.
write(X), nl.
write(a), write(b), nl.

% Output that ends without a newline still gets its answer on a line of its own.
write(no_newline).
X = 1, write(X).
write(before), fail.

% Unification binds; identity compares without binding.
X = f(Y), Y = 1.
f(X, b) = f(a, X).
X == X.
X == Y.
X = Y, X == Y.
X \== Y.
a \== a.
f(1, [2]) == f(1, [2]).
f(1, [2]) \== f(1, [2 | T]).

% Conjunction is left to right: the goals after a failure do not run.
write(one), nl, fail, write(two), nl.
X = 1, X = 2, write(not_reached).
(write(a), nl), (write(b), nl).

% A goal bound at run time is called.
G = write(called), G, nl.
G = (X = 5, Y = 6), G.
