% Cheap precision, worked out by hand: an arithmetic comparison that fails compared
% numbers; the name of =..'s list is atomic; nth1/3's index is an integer.
sgn(X, S) :- ( X > 0 -> S = 1 ; X < 0 -> S = -1 ; S = 0 ).
univ(T, N, As) :- T =.. [N|As].
pick(I, L, E) :- nth1(I, L, E).
