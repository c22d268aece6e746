% The first file of a program (with read_program_uses.pl): an operator and a
% term_expansion hook, both in user, so in force for the files loaded after it.
:- op(700, xfx, ===>).
term_expansion(twice(X), [twice(X), single(X)]).
