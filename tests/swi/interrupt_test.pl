% Long calls stay under the user's control: a table of long goals, each stopped by a time
% limit, by thread_signal(T, abort) and by a SIGINT the process sends itself, and a wait for
% the store lock that another thread's long call holds. Each must end with the host's own
% exception, well before it could have finished (a generous guard against a hang, not a
% speed test), and the store must then answer from this thread and another as a fresh store
% would: references made before are the same functions, new ones match the judge.
% Sessions (bdds_session/1) keep other threads' calls and sessions waiting, interruptibly.

:- module(interrupt_test, []).
:- use_module(library(plunit)).
:- use_module(library(time)).
:- use_module(library(lists)).
:- use_module(library(random)).
:- use_module(library(bdds)).
:- use_module(oracle).

:- dynamic fixture/2.

% (x1 ∧ x2) ∨ (x3 ∧ x4) ∨ ...: N pairs, linear in this order.
pairs(N, F) :- pairs(0, N, 0, F).
pairs(N, N, F, F) :- !.
pairs(I, N, F0, F) :-
    A is 2*I + 1, B is A + 1,
    bdd_variable(A, X), bdd_variable(B, Y), bdd_and(X, Y, C), bdd_or(F0, C, F1),
    I1 is I + 1, pairs(I1, N, F1, F).

% The map that sends 2i+1 to i+1 and 2i+2 to 65+i: each pair's halves far apart, where the
% same disjunction doubles its nodes with each pair.
spread(N, Map) :-
    M is 2*N,
    findall(X, (between(1, M, P), (P mod 2 =:= 1 -> X is (P + 1)//2 ; X is 64 + P//2)), Xs),
    Map =.. [m|Xs].

% The same disjunction over 64 pairs built by bdd_and/bdd_or in the spread order.
spread_build(F) :- spread_build(0, 0, F).
spread_build(64, F, F) :- !.
spread_build(I, F0, F) :-
    bdd_variable(I, X), J is I + 64, bdd_variable(J, Y), bdd_and(X, Y, C), bdd_or(F0, C, F1),
    I1 is I + 1, spread_build(I1, F1, F).

% (x100 ∨ x101) ∧ (x102 ∨ x103) ∧ ...: K clauses below every variable of the spread pairs.
clauses(K, T) :- clauses(0, K, 1, T).
clauses(K, K, T, T) :- !.
clauses(I, K, T0, T) :-
    A is 100 + 2*I, B is A + 1,
    bdd_variable(A, X), bdd_variable(B, Y), bdd_or(X, Y, C), bdd_and(T0, C, T1),
    I1 is I + 1, clauses(I1, K, T1, T).

% The map entry of a variable between the pairs' halves and x127: the clauses' own stay.
keep_clause_variable(V, X) :- ( V >= 100, V =< 125 -> X = V ; X = -1 ).

% Big: the disjunction of 22 spread pairs, and x127 (below every node of it): 2^22 nodes.
% BigT: Big and 13 clauses, each of whose variables a projection quantifies away remakes
% every node of Big (a store that finds its nodes fast makes 2^22 nodes in well under 0.5 s).
setup_fixtures :-
    retractall(fixture(_, _)),
    bdd_start,
    pairs(22, G22), spread(22, M22), M22 =.. [m|To],
    length(Dropped, 82), maplist(=(-1), Dropped), append([To, Dropped, [127]], ToAnd127),
    MapAnd127 =.. [m|ToAnd127],
    bdd_variable(127, X127), bdd_and(G22, X127, G22And127), bdd_rename(G22And127, MapAnd127, Big),
    % BigT is made in the linear order and then spread: a conjunction with Big itself walks
    % its 2^22 nodes, which a store with one cache slot never finishes.
    clauses(13, T), bdd_and(G22And127, T, G22T),
    numlist(45, 126, Between), maplist(keep_clause_variable, Between, Kept),
    append([To, Kept, [127]], ToT), MapT =.. [m|ToT], bdd_rename(G22T, MapT, BigT),
    pairs(60, G60), spread(60, M60),
    pairs(5, Small),
    assertz(fixture(big, Big)), assertz(fixture(bigt, BigT)), assertz(fixture(g60, G60-M60)),
    assertz(fixture(small, Small)).

% The long goals: each would run for seconds or much longer.
long_goal(and_or, spread_build(_)).
long_goal(rename, bdd_rename(G, M, _)) :- fixture(g60, G-M).
long_goal(down, bdd_down(F, _)) :- fixture(big, F).
long_goal(project, bdd_proj_onto_exists(F, Keep, _)) :-  % 26 variables go, then x127
    fixture(bigt, F), numlist(0, 99, Keep).
long_goal(print, interrupt_test:print_to_null(F)) :- fixture(big, F).

print_to_null(F) :-
    open_null_stream(S), current_output(Old),
    setup_call_cleanup(set_output(S), bdd_print(F), (set_output(Old), close(S))).

% The store answers as a fresh one would.
sound :-
    fixture(small, Small), pairs(5, Again), Again == Small,
    Vars = [1, 2, 3, 64, 127],
    truth_table(Small, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], T), msort(T, Sorted), Sorted \== [],
    forall(between(1, 20, _),
           ( random_formula(Vars, 4, Formula), build(Formula, F),
             formula_table(Formula, Vars, T0), truth_table(F, Vars, T1), T0 == T1 )).

sound_here_and_elsewhere :-
    sound,
    thread_create(sound, Id, []), thread_join(Id, Status), Status == true.

% Runs Goal, stopped after about 0.1 s (or its own 0.5 s limit) in the way Kind says, and
% gives the exception it ended with and the seconds it took.
stopped(time_limit, Goal, E, Seconds) :-
    timed(catch(call_with_time_limit(0.5, Goal), E, true), Seconds).
stopped(abort, Goal, E, Seconds) :-
    thread_self(Me),
    thread_create(( thread_send_message(Me, started), Goal ), Id, []),
    thread_get_message(started),
    sleep(0.1),
    timed(( thread_signal(Id, abort), thread_join(Id, Status) ), Seconds),
    ( Status = exception(E) -> true ; E = Status ).
stopped(sigint, Goal, E, Seconds) :-
    on_signal(int, Old, interrupt_test:throw_sigint),
    current_prolog_flag(pid, Pid),
    thread_create(( sleep(0.1), kill(Pid, int) ), Killer, []),
    timed(catch(Goal, E, true), Seconds),
    thread_join(Killer, _),
    on_signal(int, _, Old).

throw_sigint(_) :- throw(sigint).

timed(Goal, Seconds) :- get_time(T0), call(Goal), get_time(T1), Seconds is T1 - T0.

expected(time_limit, time_limit_exceeded).
expected(abort, '$aborted').
expected(sigint, sigint).

:- use_module(library(unix), [kill/2]).

:- begin_tests(bdds_interrupt, [setup(interrupt_test:setup_fixtures)]).

test(long_calls_stop, [forall((member(Kind, [time_limit, abort, sigint]),
                               interrupt_test:long_goal(Name, Goal)))]) :-
    interrupt_test:stopped(Kind, Goal, E, Seconds),
    interrupt_test:expected(Kind, Expected),
    assertion(E-Name == Expected-Name),
    assertion(Seconds < 5),
    interrupt_test:sound_here_and_elsewhere.

% Another thread's long call holds the lock: the wait ends as a long call would.
test(waiting_for_the_lock_stops, [forall(member(Kind, [time_limit, abort]))]) :-
    interrupt_test:long_goal(rename, Long),
    thread_self(Me),
    thread_create(( thread_send_message(Me, holding), catch(Long, _, true) ), Holder, []),
    thread_get_message(holding),
    sleep(0.3),  % the holder is inside its call by now
    interrupt_test:stopped(Kind, bdd_variable(3, _), E, Seconds),
    interrupt_test:expected(Kind, Expected),
    thread_signal(Holder, abort), thread_join(Holder, _),
    assertion(E == Expected),
    assertion(Seconds < 5),
    interrupt_test:sound_here_and_elsewhere.

:- end_tests(bdds_interrupt).

% Sessions: each thread empties the store and builds in its own session; none breaks another.
session_worker(Seed) :-
    bdds_session(( set_random(seed(Seed)),
                   forall(between(1, 30, _),
                          ( bdd_start,
                            random_formula([1, 2, 3, 64, 127], 4, Formula), build(Formula, F),
                            bdd_variable(5, X), bdd_and(F, X, G), bdd_restrict_var(5, G, F2),
                            formula_table(Formula, [1, 2, 3, 64, 127], T0),
                            truth_table(F2, [1, 2, 3, 64, 127], T1), T0 == T1 )) )).

% A thread holds a session until it is told to end it.
hold_session(Parent) :-
    bdds_session(( thread_send_message(Parent, in_session), thread_get_message(end_session) )).

:- begin_tests(bdds_sessions, [cleanup(interrupt_test:setup_fixtures)]).

test(sessions_in_eight_threads_do_not_break_each_other) :-
    findall(Id, (between(1, 8, Seed), thread_create(interrupt_test:session_worker(Seed), Id, [])), Ids),
    forall(member(Id, Ids), (thread_join(Id, Status), assertion(Status == true))).

% While another thread's session runs, a call and a session wait, and a time limit ends the wait;
% an abort of the session's thread ends the session.
test(waiting_for_a_session_stops, [forall(member(Goal, [bdd_variable(3, _), bdds_session(true)]))]) :-
    thread_self(Me),
    thread_create(interrupt_test:hold_session(Me), Holder, []),
    thread_get_message(in_session),
    catch(call_with_time_limit(0.3, Goal), E, true),
    assertion(E == time_limit_exceeded),
    thread_signal(Holder, abort), thread_join(Holder, Status),
    assertion(Status == exception('$aborted')),
    call_with_time_limit(5, Goal).

:- end_tests(bdds_sessions).
