% append/3: argument 3 is ground iff 1 and 2 are; nrev/2: 1 iff 2; member/2: nothing.
append([], Ys, Ys).
append([X|Xs], Ys, [X|Zs]) :- append(Xs, Ys, Zs).

nrev([], []).
nrev([X|Xs], R) :- nrev(Xs, RXs), append(RXs, [X], R).

member(X, [X|_]).
member(X, [_|Xs]) :- member(X, Xs).
