% Answers written the way the bdds shell writes them: `true.`, `X = 1, Y = 2.` for the named
% variables (not those starting with `_`), `false.`, or `ERROR: ` and the error term, terms
% written canonically with unbound variables as `_`.

:- module(shell_format, [write_answer/2]).
:- use_module(library(apply)).

%!  write_answer(+Outcome, +Names) is det.
%   Outcome is true, false or error(E); Names the query's Name = Var list.
write_answer(error(E), _) :- !, format("ERROR: "), shell_error(E, S), write_canonical_term(S, 1200), nl.
write_answer(false, _) :- !, format("false.~n").
write_answer(true, Names) :-
    exclude(hidden, Names, Shown),
    (   Shown == []
    ->  format("true.~n")
    ;   write_bindings(Shown), format(".~n")
    ).

% An unknown goal is reported as compiled code reports it, not as a meta-call does.
shell_error(error(existence_error(procedure, PI), _), error(existence_error(procedure, PI), PI)) :- !.
shell_error(E, E).

hidden(Name = _) :- sub_atom(Name, 0, 1, _, '_').

write_bindings([N = V|Rest]) :-
    format("~w = ", [N]), write_canonical_term(V, 699),
    (   Rest == [] -> true ; format(", "), write_bindings(Rest) ).

write_canonical_term(T, Priority) :-
    copy_term(T, C),
    term_variables(C, Vs), maplist(=('$VAR'('_')), Vs),
    write_term(C, [quoted(true), numbervars(true), priority(Priority), spacing(standard)]).
