% Library predicates reached by autoloading only.
last_of(L, X) :- last(L, X).

total(L, S) :- sum_list(L, S).
