% bdd_print/1 writes on current_output, like write/1: captured by every way of redirecting
% output, with the stream's encoding and position kept, per thread; and in a child swipl
% whose standard output and error share one pipe, a goal that prints gives the very bytes
% of the same goal with each bdd_print/1 replaced by write/1 of its text.

:- module(output_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(readutil)).
:- use_module(library(prolog_stream)).
:- use_module(library(bdds)).
:- use_module(child).
:- use_module(library(time)).
:- use_module(library(process)).

% The goal every capture runs: Prolog's output and the library's, interleaved.
printing_goal(Goal, "a(7)\nbTRUE(~3)\n(0)\n(~0 1)\nc") :-
    bdd_variable(7, X), bdd_variable(3, Y), bdd_implies(Y, 0, N),
    bdd_variable(0, A), bdd_variable(1, B), bdd_or(A, B, O),
    Goal = ( write(a), bdd_print(X), write(b), bdd_print(1), bdd_print(N), bdd_print(O), write(c) ).

% capture(Way, Goal, Text): Text is what Goal wrote on current_output.
capture(with_output_to, G, S) :- with_output_to(string(S), G).
capture(format_goal, G, S) :- format(string(S), "~@", [G]).
capture(tell, G, S) :-
    tmp_file(tell, File),
    tell(File), call(G), told,
    read_file_to_string(File, S, []), delete_file(File).
capture(set_output_utf16, G, S) :-
    tmp_file(utf16, File),
    open(File, write, Out, [encoding(utf16le)]),
    current_output(Old),
    setup_call_cleanup(set_output(Out), G, (set_output(Old), close(Out))),
    read_file_to_string(File, S, [encoding(utf16le)]), delete_file(File).
capture(thread, G, S) :-
    thread_self(Me),
    thread_create(( with_output_to(string(S0), G), thread_send_message(Me, printed(S0)) ), Id, []),
    thread_join(Id, true),
    thread_get_message(printed(S)).
% Unbuffered, so each code runs the hook, which calls the library itself.
capture(prolog_stream_calling_bdds, G, S) :-
    retractall(hooked(_)),
    open_prolog_stream(output_test, write, Out, []),
    set_stream(Out, buffer(false)),
    current_output(Old),
    setup_call_cleanup(set_output(Out), G, (set_output(Old), close(Out))),
    findall(Piece, retract(hooked(Piece)), Pieces),
    atomics_to_string(Pieces, S).
capture(nested, G, S) :-
    with_output_to(string(Outer), (write('<'), with_output_to(string(S), G), write('>'))),
    Outer == "<>".

:- dynamic hooked/1.
stream_write(_, Text) :- bdd_true(_), assertz(hooked(Text)).
stream_close(_).

:- begin_tests(bdds_current_output).

test(captured, [forall(member(Way, [with_output_to, format_goal, tell, set_output_utf16, thread,
                                         prolog_stream_calling_bdds, nested])),
                true(Text == Expected)]) :-
    printing_goal(Goal, Expected),
    capture(Way, Goal, Text).

test(threads_each_capture_their_own) :-
    findall(V, between(0, 7, V), Vs),
    maplist([V, Id]>>thread_create(print_own(V, 200), Id, []), Vs, Ids),
    maplist([Id]>>thread_join(Id, true), Ids).

test(line_position_and_count_follow_the_text, true(P-L == 4-2)) :-
    bdd_variable(5, X), bdd_or(X, 0, X1),
    with_output_to(string(_), ( bdd_print(X1), bdd_print(X1), bdd_print(1),
                                line_position(current_output, P), line_count(current_output, L0) )),
    L is L0 - 1.

test(an_error_prints_nothing, true(S == "")) :-
    with_output_to(string(S), catch(bdd_print(123456789), error(domain_error(bdd, _), _), true)).

test(print_dot_writes_nothing_on_current_output, true(S-Written == ""-true)) :-
    tmp_file(dot, File),
    bdd_variable(4, X),
    with_output_to(string(S), bdd_print_dot(File, X)),
    read_file_to_string(File, Dot, []), delete_file(File),
    ( sub_string(Dot, _, _, _, "digraph") -> Written = true ; Written = false ).

:- end_tests(bdds_current_output).

% The print is written while it walks: a stream hook that empties the store (bdd_start) stops
% it with domain_error(bdd, F) once the chunk being written is out; what came out is whole lines.
parity([V], X) :- !, bdd_variable(V, X).
parity([V|Vs], F) :-
    parity(Vs, G), bdd_variable(V, X),
    bdd_implies(X, 0, NX), bdd_implies(G, 0, NG),
    bdd_and(X, NG, A), bdd_and(NX, G, B), bdd_or(A, B, F).

:- dynamic emptied/0.
output_test_emptying:stream_write(_, Text) :-
    assertz(output_test:hooked(Text)),
    ( output_test:emptied -> true ; assertz(output_test:emptied), bdd_start ).
output_test_emptying:stream_close(_).

print_emptied(F, E, Got, Emptied) :-
    retractall(hooked(_)), retractall(emptied),
    open_prolog_stream(output_test_emptying, write, Out, []),
    current_output(Old),
    setup_call_cleanup(set_output(Out), catch(bdd_print(F), E, true), (set_output(Old), close(Out))),
    findall(P, retract(hooked(P)), Pieces), atomics_to_string(Pieces, Got),
    ( emptied -> Emptied = true ; Emptied = false ).

:- begin_tests(bdds_print_streams).

test(hook_emptying_the_store_stops_the_print) :-
    numlist(1, 12, Vs), output_test:parity(Vs, F),   % 2048 lines, some 60 KB
    with_output_to(string(All), bdd_print(F)),
    output_test:print_emptied(F, E, Got, Emptied),
    assertion(E = error(domain_error(bdd, F), context(bdd_print/1, _))),
    assertion(Emptied == true),
    assertion((sub_string(All, 0, _, After, Got), After > 0)),
    assertion(sub_string(Got, _, 1, 0, "\n")).

% With every call recorded (BDDS_TRACE), a stream hook that calls bdds while a print writes
% ends, and the recorder has the calls of the hook and of the print.
test(recorded_hook_calling_bdds_ends) :-
    tmp_file(trace, Trace),
    Goal = 'use_module(library(bdds)), use_module(library(prolog_stream)), \c
            assertz((stream_write(_, _) :- bdd_true(_))), assertz(stream_close(_)), \c
            open_prolog_stream(user, write, Out, []), set_stream(Out, buffer(false)), \c
            bdd_variable(3, X), bdd_variable(4, Y), bdd_or(X, Y, F), \c
            with_output(Out, bdd_print(F)), close(Out)',
    format(atom(G), 'assertz((with_output(S, G) :- current_output(O), set_output(S), call(G), set_output(O))), ~w', [Goal]),
    call_with_time_limit(60, swipl_child(['-g', G, '-t', halt], [environment(['BDDS_TRACE'=Trace])], _)),
    read_file_to_string(Trace, Text, []), delete_file(Trace),
    assertion(sub_string(Text, _, _, _, "\nbdd_print\t")),
    assertion(sub_string(Text, _, _, _, "\nbdd_true\t_\t->\t1\n")).

% A trace that cannot be written is said once, and recording stops; a trace file that another
% process records to is refused (said once), and that process's records stay whole.
test(trace_on_a_full_device_is_said_once, true(Count == 1)) :-
    swipl_child(['-g', 'use_module(library(bdds)), bdd_variable(1, _), bdd_variable(2, _)', '-t', halt],
                [stderr, environment(['BDDS_TRACE'='/dev/full'])], Text),
    aggregate_all(count, sub_string(Text, _, _, _, "cannot be written"), Count).

test(trace_file_of_another_process_is_refused) :-
    tmp_file(shared, Trace),
    swipl_child_argv([], Argv0),
    append(Argv0, ['-g', 'use_module(library(bdds)), bdd_variable(1, _), read(_), bdd_variable(2, _)', '-t', halt],
           Argv),
    current_prolog_flag(executable, Swipl),
    process_create(Swipl, Argv, [stdin(pipe(In)), environment(['BDDS_TRACE'=Trace]), process(Pid)]),
    call_with_time_limit(60, wait_for_header(Trace)),
    swipl_child(['-g', 'use_module(library(bdds)), bdd_variable(3, _)', '-t', halt],
                [stderr, environment(['BDDS_TRACE'=Trace])], Text),
    format(In, "go.~n", []), close(In), process_wait(Pid, exit(0)),
    read_file_to_string(Trace, Recorded, []), delete_file(Trace),
    assertion(sub_string(Text, _, _, _, "another process")),
    assertion(sub_string(Recorded, _, _, _, "bdd_variable\t2\t_\t->")),
    assertion(\+ sub_string(Recorded, _, _, _, "bdd_variable\t3")).

:- end_tests(bdds_print_streams).

% The recorder writes its header once it holds the file's lock.
wait_for_header(File) :-
    repeat,
    (   exists_file(File), size_file(File, Size), Size > 0
    ->  true
    ;   sleep(0.05), fail
    ),
    !.

print_own(V, Times) :-
    bdd_variable(V, X),
    format(string(Want), "(~d)\n", [V]),
    forall(between(1, Times, _),
           ( with_output_to(string(S), bdd_print(X)),
             ( S == Want -> true ; throw(thread_output(V, S)) ) )).

% In a child, both ways of running Goal: pr(F, T) is bdd_print(F) in one, write(T) in the
% other; the merged standard output and error must be the same bytes.
same_as_write(Goal, Text) :-
    variant_text('bdd_print(F)', Goal, Text),
    variant_text('write(T)', Goal, Twin),
    (   Text == Twin
    ->  true
    ;   format(user_error, "~w~nbdd_print: ~q~nwrite:     ~q~n", [Goal, Text, Twin]), fail
    ).

variant_text(Body, Goal, Text) :-
    format(atom(G), 'use_module(library(bdds)), assertz((pr(F, T) :- ~w)), bdd_variable(7, X), ~w',
           [Body, Goal]),
    swipl_child(['-g', G, '-t', halt], [stderr], Text).

:- begin_tests(bdds_output_order).

test(same_bytes_as_write,
     [ forall(member(Goal-Part,
                     [ 'write(a), nl, pr(1, "TRUE"), nl, pr(0, "FALSE"), nl, pr(X, "(7)\\n"), write(b)'-"TRUE\nFALSE\n(7)\nb",
                       'format("x~w", [1]), pr(X, "(7)\\n"), format(" y~n"), format(user_output, "z", [])'-"x1(7)\n y\nz",
                       'format("a"), pr(X, "(7)\\n"), print_message(error, format("m", [])), pr(1, "TRUE"), format(user_error, "e", []), format("c~n")'-"ERROR",
                       'pr(X, "(7)\\n"), flush_output, format(user_error, "f~n", []), pr(X, "(7)\\n"), print_message(warning, format("w", [])), pr(0, "FALSE")'-"f\n(7)\n",
                       'pr(X, "(7)\\n"), with_output_to(string(S), pr(1, "TRUE")), write(S), format(user_error, "~w", [S]), pr(X, "(7)\\n")'-"TRUE"
                     ])) ]) :-
    same_as_write(Goal, Text),
    once(sub_string(Text, _, _, _, Part)).

:- end_tests(bdds_output_order).
