% Runs one of the shell's goal scripts (tests/shell/*.pl) inside swipl with library(bdds)
% and writes each query's answer line the way the bdds shell does (shell_format.pl).
%
%   swipl -p library=prolog -p foreign=build tests/swi/shell_answers.pl -- SCRIPT
%
% The shell starts every answer on a line of its own: a newline comes first where the
% query's output, bdd_print/1's included, left the column elsewhere than 0.

:- use_module(library(bdds)).
:- use_module(shell_format).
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
