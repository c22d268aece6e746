% An operator under a condition that cannot be decided here.
:- if(getenv('BDDS_NO_SUCH_VARIABLE', _)).
:- op(999, xfy, ;).
:- endif.
p(X, Y) :- X = a, Y = b ; true.
