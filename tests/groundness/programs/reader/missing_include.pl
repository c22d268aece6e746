% An include that cannot be found may hold clauses of any predicate here.
:- include(no_such_alias(nowhere)).

p(a).
q(X) :- p(X).
