% Included into main.pl: its clauses are main.pl's.
inc_fact(X ^^ Y) :- atom(X), atom(Y).
