% Runs one of the shell's goal scripts (tests/shell/*.pl) inside swipl with library(bdds)
% and writes each query's answer line the way the bdds shell does: `true.`, `X = 1, Y = 2.`
% for the named variables (not those starting with `_`), `false.`, or `ERROR: ` and the
% error term, terms written canonically with unbound variables as `_`.
%
%   swipl -p library=prolog -p foreign=build tests/swi/shell_answers.pl -- SCRIPT
%
% The shell starts every answer on a line of its own: a newline comes first where the
% query's output, bdd_print/1's included, left the column elsewhere than 0.

:- use_module(library(bdds)).
:- initialization(main, main).

main :-
    current_prolog_flag(argv, [Script]),
    setup_call_cleanup(open(Script, read, In), run_queries(In), close(In)),
    halt(0).

run_queries(In) :-
    catch(read_term(In, Query, [variable_names(Names)]), E, (print_message(error, E), Query = skip)),
    (   Query == end_of_file
    ->  true
    ;   Query == skip
    ->  run_queries(In)
    ;   answer(Query, Names),
        run_queries(In)
    ).

answer(Query, Names) :-
    catch(( call(user:Query) -> Outcome = true ; Outcome = false ), E, Outcome = error(E)),
    (   line_position(user_output, 0) -> true ; nl(user_output) ),
    write_answer(Outcome, Names),
    flush_output(user_output).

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
