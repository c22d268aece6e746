% Predicate names that are operators, symbol atoms or need quotes.
:- op(700, xfx, #=).

X #= Y :- X = Y.
table(a).
+(a).
'hello world'(a).
[](a).
'[]'(a).
