% Random goals through both hosts: library(bdds) inside swipl and the bdds shell.
%
%   swipl -p library=prolog -p foreign=build tests/swi/differential.pl -- SHELL QUERIES [SEED]
%
% Queries are drawn from a seed (printed; BDDS_SEED or the third argument reruns one): valid
% and invalid calls of the 22 predicates, integers inside and outside 32 and 64 bits, dead
% references, lists that are improper, partial, long or cyclic, maps, file names, bdd_start
% cycles. Each runs in swipl at once, so later queries use the references it answered.
% Those the shell can read are also written to a script that the shell runs in one store
% afterwards; its answers must be the swipl answers, line for line. The others (floats,
% big integers, strings, cyclic terms, attributed variables, NUL in names) make no node, so
% both stores stay in step, and each answer is checked against the error it must raise.
% Ends with one line of figures; exits 1 on any difference.

:- use_module(library(bdds)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(random)).
:- use_module(library(process)).
:- use_module(library(readutil)).
:- use_module(shell_format).

:- initialization(main, main).

:- dynamic pool/1, dead/1, swi_only/1, improper/1, shell_lines/1, failures/1, query_count/1.

main :-
    current_prolog_flag(argv, Argv),
    (   Argv = [Shell0, QueriesA|Rest]
    ->  atom_number(QueriesA, Queries), absolute_file_name(Shell0, Shell)
    ;   format(user_error, "usage: differential.pl -- SHELL QUERIES [SEED]~n", []), halt(2)
    ),
    seed(Rest, Seed),
    set_random(seed(Seed)),
    format("swi differential: BDDS_SEED=~d~n", [Seed]),
    tmp_file(bdds_diff, Dir), make_directory(Dir),
    working_directory(Old, Dir),
    directory_file_path(Dir, 'queries.pl', Script),
    statistics(cputime, T0),
    setup_call_cleanup(open(Script, write, Out),
                       once(( format(Out, "bdd_start.~n", []), run_swi(Queries, Out) )),
                       close(Out)),
    statistics(cputime, T1),
    run_shell(Shell, Script, Dir, Got),
    findall(Q-Ls, shell_lines(Q-Ls), Expected),
    compare_answers(Expected, Got),
    working_directory(_, Old),
    (   getenv('BDDS_KEEP', _) -> format("kept ~w~n", [Dir]) ; delete_directory_and_contents(Dir) ),
    aggregate_all(count, shell_lines(_), NShell),
    aggregate_all(count, swi_only(_), NSwi),
    aggregate_all(count, improper(_), NImproper),
    aggregate_all(count, failures(_), NFail),
    Cpu is T1 - T0,
    aggregate_all(count, (member(_-Ls, Expected), last(Ls, L), sub_string(L, 0, _, _, "ERROR:")), NErr),
    aggregate_all(count, (member(_-Ls, Expected), last(Ls, "false.")), NFalse),
    format("swi differential: ~d queries (~d also through the shell: ~d errors, ~d failures; ~d swipl-only checked against the error table, ~d of them with an improper list), ~d differences, swipl ~2f s CPU~n",
           [Queries, NShell, NErr, NFalse, NSwi, NImproper, NFail, Cpu]),
    (   NFail =:= 0 -> halt(0) ; halt(1) ).

seed([S|_], Seed) :- !, atom_number(S, Seed).
seed([], Seed) :-
    (   getenv('BDDS_SEED', S), atom_number(S, Seed) -> true
    ;   get_time(T), Seed is truncate(T * 1000) mod 1000000007
    ).

fail_with(Fmt, Args) :-
    assertz(failures(x)),
    aggregate_all(count, failures(_), N),
    (   N =< 10 -> format(user_error, Fmt, Args) ; true ).

% ------------------------------------------------------------------------------------
% swipl side

run_swi(0, _) :- !.
run_swi(N, Out) :-
    (   random(R), R < 0.25
    ->  swi_only_query(Goal, Check), run_checked(Goal, Check)
    ;   shell_query(Text), run_text(Text, Out)
    ),
    N1 is N - 1,
    run_swi(N1, Out).

% A query the shell can read: run here from the same text, its lines kept for the shell.
% One whose list argument is no proper list is where the hosts differ on purpose: the shell
% reads it up to its tail, library(bdds) raises must_be(list, L)'s error before the call. It
% runs here alone, checked against that error, and the shell never sees it, so the two
% stores stay in step.
run_text(Text, Out) :-
    term_string(Q, Text, [variable_names(Names), double_quotes(codes)]),
    (   improper_list_error(Q, Formal)
    ->  functor(Q, Name, A), run_checked(Q-_, error(Formal, Name/A)), assertz(improper(x))
    ;   answer_lines(Q, Names, Lines),
        format(Out, "~s~n", [Text]),
        assertz(shell_lines(Text-Lines)),
        learn(Q, Names)
    ).

improper_list_error(Q, Formal) :-
    compound(Q), Q =.. [Name|Args], pred(Name, Modes),
    nth1(I, Modes, M), list_mode(M), nth1(I, Args, L),
    list_tail(L, Tail), Tail \== [], !,
    (   var(Tail) -> Formal = instantiation_error ; Formal = type_error(list, L) ).

list_tail(L, T) :- ( nonvar(L), L = [_|R] -> list_tail(R, T) ; T = L ).

answer_lines(Q, Names, Lines) :-
    with_output_to(string(Printed),
                   catch(( call(Q) -> Outcome = true ; Outcome = false ), E, Outcome = error(E))),
    with_output_to(string(Answer), write_answer(Outcome, Names)),
    (   ( Printed == "" ; string_concat(_, "\n", Printed) ) -> Sep = "" ; Sep = "\n" ),
    atomic_list_concat([Printed, Sep, Answer], All),
    split_string(All, "\n", "", Parts), append(Lines, [""], Parts).

% References answered become material for later queries; bdd_start kills them all.
learn(bdd_start, _) :- !,
    forall(retract(pool(R)), assertz(dead(R))).
learn(_, Names) :-
    forall(( member(_ = V, Names), integer(V), V >= 65536, \+ pool(V) ),
           ( retractall(dead(V)), assertz(pool(V)) )).

% A query only swipl can pose, and what it must give: error(Formal, PI) for
% error(Formal, context(PI, _)) with the culprit identical (==) to the one expected, or
% true/false with the answer binding.
run_checked(Goal-Bindings, Check) :-
    assertz(swi_only(x)),
    catch(( call(Goal) -> Outcome = true ; Outcome = false ), E, Outcome = error(E)),
    (   checks(Check, Outcome, Bindings)
    ->  true
    ;   copy_term(Goal, G), copy_term(Outcome, O),
        fail_with("swipl-only query ~q~n  gave ~q~n  wanted ~q~n", [G, O, Check])
    ).

checks(error(Formal, PI), error(error(F, context(P, _))), _) :- F == Formal, P == PI.
checks(true(V), true, R) :- R == V.
checks(false, false, _).

% ------------------------------------------------------------------------------------
% The predicates: name and the kind of each argument (b reference, var anyvar thresh count
% offset integers, list plist lists, map rmap maps, s file name, o out).

pred(Name, Kinds) :-
    predicate_modes(Name, Modes),
    foldl(kind(Name), Modes, Kinds, 1, _).

% The library's table (written at build time beside the foreign library) gives the modes;
% an argument's kind is its mode's, or the finer one the predicate's argument draws from.
:- absolute_file_name(foreign(bdds_predicate_modes), File, [extensions([pl]), access(read)]),
   load_files(File, [if(true)]).

kind(Name, Mode, Kind, I, I1) :-
    I1 is I + 1,
    (   finer_kind(Name, I, K) -> Kind = K ; mode_kind(Mode, Kind) ).

mode_kind(i, var).
mode_kind(l, list).
mode_kind(m, map).
mode_kind(M, M) :- memberchk(M, [b, s, o]).

finer_kind(bdd_rename_apart, 2, count).
finer_kind(bdd_rename_apart, 3, offset).
finer_kind(bdd_reverse_rename, 2, rmap).
finer_kind(bdd_proj_onto_exists, 2, plist).
finer_kind(bdd_restrict_var, 1, anyvar).
finer_kind(bdd_entailed, 2, anyvar).
finer_kind(bdd_restrict, 1, thresh).

integer_mode(M) :- memberchk(M, [b, var, anyvar, thresh, count, offset]).
list_mode(M) :- memberchk(M, [list, plist]).
map_mode(M) :- memberchk(M, [map, rmap]).

% Weighted choice of a predicate; bdd_start now and then, so references die.
some_pred(Name, Modes) :-
    random(R),
    (   R < 0.02 -> Name = bdd_start, Modes = []
    ;   findall(N-M, (pred(N, M), N \== bdd_start), Ps), random_member(Name-Modes, Ps)
    ).

% ------------------------------------------------------------------------------------
% Queries in the shell's syntax

shell_query(Text) :-
    random(R),
    (   R < 0.08
    ->  conjunction_query(Text)
    ;   some_pred(Name, Modes),
        length(Modes, A),
        (   A > 0, random(B), B < 0.3 -> random_between(1, A, Bad) ; Bad = 0 ),
        foldl(shell_arg(Bad), Modes, Args, 1-1, _),
        atomic_list_concat(Args, ', ', ArgText),
        (   A =:= 0 -> format(string(Text), "~w.", [Name])
        ;   format(string(Text), "~w(~w).", [Name, ArgText])
        )
    ).

% A function made and used in one query, its intermediate hidden.
conjunction_query(Text) :-
    random_between(0, 127, V), random_between(0, 127, W),
    random_member(Op, [bdd_and, bdd_or, bdd_implies]),
    format(string(Text), "bdd_variable(~d, _A), bdd_variable(~d, _B), ~w(_A, _B, R), bdd_entailed(R, ~d, E).",
           [V, W, Op, V]).

shell_arg(Bad, Mode, Arg, I-O, I1-O1) :-
    I1 is I + 1,
    (   I =:= Bad -> bad_shell_arg(Mode, Arg0, O, O1) ; good_arg(Mode, Arg0, O, O1) ),
    format(atom(Arg), "~w", [Arg0]).

good_arg(o, Arg, O, O1) :- !,
    O1 is O + 1,
    random(R),
    (   R < 0.9 -> format(atom(Arg), "R~d", [O])
    ;   R < 0.95 -> some_ref(Arg)
    ;   Arg = '_'
    ).
good_arg(Mode, Arg, O, O) :- good_arg(Mode, Arg).

good_arg(b, R) :- some_ref(R).
good_arg(var, V) :- random(R), ( R < 0.95 -> random_between(0, 127, V) ; random_between(128, 300, V) ).
good_arg(anyvar, V) :- random_between(-5, 200, V).
good_arg(thresh, T) :- random_between(-3, 130, T).
good_arg(count, N) :- random_between(-2, 130, N).
good_arg(offset, N) :- random(R), ( R < 0.8 -> random_between(-20, 20, N) ; random_between(-200, 200, N) ).
good_arg(list, L) :- var_list(127, L).
good_arg(plist, L) :- var_list(254, L).
good_arg(map, M) :- map_term(-1, 127, M).
good_arg(rmap, M) :- map_term(0, 127, M).
good_arg(s, F) :- random_member(F, ['\'d.dot\'', '\'/dev/null\'', '\'/dev/full\'', '\'nodir/x.dot\'', '\'\'']).

some_ref(R) :-
    random(X),
    (   X < 0.8, findall(P, pool(P), Ps), Ps \== [] -> random_member(R, Ps)
    ;   X < 0.9, findall(D, dead(D), Ds), Ds \== [] -> random_member(R, Ds)
    ;   random_member(R, [0, 1])
    ).

% Up to 6 elements mostly, now and then about 255 (the readers' bound); tails of every kind.
var_list(Max, Text) :-
    random(R),
    (   R < 0.03 -> random_between(250, 260, N) ; random_between(0, 6, N) ),
    length(L, N), maplist(element(Max), L),
    atomic_list_concat(L, ', ', Elems),
    random(T),
    (   T < 0.8 -> format(atom(Text), "[~w]", [Elems])
    ;   N =:= 0 -> random_member(Text, [foo, '_', '7'])
    ;   T < 0.9 -> format(atom(Text), "[~w | _]", [Elems])
    ;   format(atom(Text), "[~w | foo]", [Elems])
    ).

element(Max, E) :- random(R), ( R < 0.97 -> random_between(0, Max, E) ; random_between(-3, 300, E) ).

map_term(Lo, Hi, Text) :-
    random_between(0, 8, N), length(L, N),
    maplist([E]>>(random(R), ( R < 0.97 -> random_between(Lo, Hi, E) ; random_between(-3, 200, E) )), L),
    random_member(F, [f, m, '\'[]\'']),
    (   N =:= 0 -> Text = F
    ;   atomic_list_concat(L, ', ', Args), format(atom(Text), "~w(~w)", [F, Args])
    ).

% Bad values the shell can read: wrong types, unbound, integers outside 32 bits (inside 64),
% dead references, out-of-range variables, bad elements and maps, long lists.
bad_shell_arg(o, Arg, O, O1) :- !, O1 is O + 1, random_member(Arg, [foo, 'f(x)', '[]', '-1']).
bad_shell_arg(Mode, Arg, O, O) :- bad_shell_arg(Mode, Arg).

bad_shell_arg(M, Arg) :-
    integer_mode(M), !,
    random_member(Arg, [a, 'f(x)', '[1]', 'X', '_', 2147483648, 4294967295, 4294967296, -2147483649,
                        9223372036854775807, -9223372036854775808, 99999, 65535, -1, 'W']).
bad_shell_arg(M, Arg) :-
    list_mode(M), !,
    random(R),
    (   R < 0.2 -> var_list(127, L0), long_list(L0, Arg)
    ;   random_member(Arg, ['[a]', '[1, f(x)]', '[X]', '[2147483648]', '[-1]', '[300]', '[1, 2 | X]', '[9223372036854775807]'])
    ).
bad_shell_arg(M, Arg) :-
    map_mode(M), !,
    random_member(Arg, [a, '7', '_', 'f(a)', 'f(1, X)', 'f(200)', 'f(-2)', 'f(1, 2147483648)', '[1, 2]']).
bad_shell_arg(s, Arg) :-
    length(Cs, 300), maplist(=(0'n), Cs), atom_codes(Long, Cs),
    format(atom(TooLong), "'/tmp/~w.dot'", [Long]),   % each host: representation_error(max_path_length)
    random_member(Arg, ['X', '3', 'f(x)', '"d.dot"', '\'/nonexistent-bdds/f.dot\'', '\'.\'', TooLong]).

long_list(_, Text) :-
    random_between(256, 400, N), length(L, N), maplist([E]>>random_between(0, 127, E), L),
    atomic_list_concat(L, ', ', Elems), format(atom(Text), "[~w]", [Elems]).

% ------------------------------------------------------------------------------------
% Queries only swipl can pose: one bad argument of a kind the shell cannot read, the others
% valid, and the error the table gives for it; or an attributed variable as the output.

swi_only_query(Goal-R, Check) :-
    random(X),
    (   X < 0.15
    ->  attributed_output(Goal, R, Check)
    ;   findall(N-M, (pred(N, M), member(K, M), K \== o), Ps0), sort(Ps0, Ps),
        random_member(Name-Modes, Ps),
        findall(J, (nth1(J, Modes, K), K \== o), Js), random_member(J, Js),
        nth1(J, Modes, Mode),
        swi_bad(Mode, Bad, Formal),
        length(Modes, A),
        foldl(swi_arg(J, Bad), Modes, Args, 1, _),
        Goal =.. [Name|Args],
        Check = error(Formal, Name/A)
    ).

% The binding wakes the goal: true lets the answer stand, fail makes the call fail.
attributed_output(Call, R, Check) :-
    random_member(P-V, [bdd_true-1, bdd_false-0, bdd_maximum-128]),
    Call =.. [P, R],
    (   random(X), X < 0.5 -> freeze(R, true), Check = true(V) ; freeze(R, fail), Check = false ).

swi_arg(J, Bad, Mode, Arg, I, I1) :-
    I1 is I + 1,
    (   I =:= J -> Arg = Bad ; swi_good(Mode, Arg) ).

% Valid arguments that make no node: live references, small lists and maps.
swi_good(b, R) :- findall(P, pool(P), Ps), random_member(R, [0, 1|Ps]).
swi_good(var, 3).
swi_good(anyvar, 3).
swi_good(thresh, 50).
swi_good(count, 3).
swi_good(offset, 1).
swi_good(list, [1, 2]).
swi_good(plist, [1, 2]).
swi_good(map, f(1, 2)).
swi_good(rmap, f(1, 2)).
swi_good(s, '/nonexistent-bdds/f.dot').
swi_good(o, _).

big(B) :- random_member(B, [36893488147419103232, -36893488147419103232, 1267650600228229401496703205376]).

swi_bad(M, Bad, Formal) :-
    integer_mode(M), !,
    random(R),
    (   R < 0.2 -> random_member(Bad, [1.5, 3.0, -0.0, 1.0e10]), Formal = type_error(integer, Bad)
    ;   R < 0.4 -> big(Bad), Formal = type_error(integer, Bad)
    ;   R < 0.6 -> random_member(Bad, ["1", "abc", ""]), Formal = type_error(integer, Bad)
    ;   R < 0.8 -> Bad = f(Bad), Formal = type_error(integer, Bad)
    ;   put_attr(Bad, bdds_differential, x), Formal = instantiation_error
    ).
swi_bad(M, Bad, Formal) :-
    list_mode(M), !,
    random(R),
    (   R < 0.4 -> cyclic_list(Bad), Formal = type_error(list, Bad)
    ;   R < 0.55 -> random_member(E, [2.5, "7"]), Bad = [1, E], Formal = type_error(integer, E)
    ;   R < 0.7 -> big(E), Bad = [E, 1], Formal = type_error(integer, E)
    ;   R < 0.85 -> put_attr(E, bdds_differential, x), Bad = [1, E], Formal = instantiation_error
    ;   Bad = [1|T], T = [2|T], Formal = type_error(list, Bad)
    ).
swi_bad(M, Bad, Formal) :-
    map_mode(M), !,
    random(R),
    (   R < 0.3 -> random_member(Bad, [2.5, "str", 36893488147419103232]), Formal = type_error(callable, Bad)
    ;   R < 0.6 -> X = f(X), Bad = f(1, X), Formal = type_error(integer, X)
    ;   R < 0.8 -> random_member(E, [1.0, "1"]), Bad = f(1, E), Formal = type_error(integer, E)
    ;   put_attr(Bad, bdds_differential, x), Formal = instantiation_error
    ).
swi_bad(s, Bad, Formal) :-
    random(R),
    (   R < 0.3 -> random_member(Bad, ['g\0.dot', "g\0.dot", '\0']), Formal = domain_error(file_name, Bad)
    ;   R < 0.5 -> random_member(Bad, [1.5, 36893488147419103232]), Formal = type_error(atom, Bad)
    ;   R < 0.7 -> X = f(X), Bad = X, Formal = type_error(atom, Bad)
    ;   R < 0.85 -> put_attr(Bad, bdds_differential, x), Formal = instantiation_error
    ;   Bad = "/nonexistent-bdds/s.dot", Formal = existence_error(source_sink, Bad)
    ).

cyclic_list(L) :-
    random_between(1, 300, N), length(P, N), maplist([E]>>random_between(0, 127, E), P),
    random(R),
    (   R < 0.5 -> append(P, L, L)
    ;   T = [5|T], append(P, T, L)
    ).

bdds_differential:attr_unify_hook(_, _).

% ------------------------------------------------------------------------------------
% The shell side

take(0, L, [], L) :- !.
take(_, [], [], []) :- !.
take(N, [X|Xs], [X|Ys], Rest) :- N1 is N - 1, take(N1, Xs, Ys, Rest).

run_shell(Shell, Script, Dir, Lines) :-
    process_create(Shell, [Script], [stdout(pipe(S)), stderr(pipe(E)), cwd(Dir), process(P)]),
    read_string(S, _, Text), read_string(E, _, Err), close(S), close(E),
    process_wait(P, Status),
    (   Status == exit(0) -> true
    ;   fail_with("the shell ended with ~q~n", [Status])
    ),
    (   Err == "" -> true ; fail_with("the shell wrote on stderr:~n~s~n", [Err]) ),
    split_string(Text, "\n", "", Parts), append(Lines, [""], Parts).

% The shell's first line answers the script's own bdd_start.
compare_answers(Expected, ["true."|Got]) :- !, compare_queries(Expected, Got).
compare_answers(_, Got) :- fail_with("the shell's first answer is not true.: ~q~n", [Got]).

compare_queries([], []) :- !.
compare_queries([], Extra) :- !, fail_with("the shell answered more lines: ~q~n", [Extra]).
compare_queries([Q-Want|Rest], Got) :-
    length(Want, N), take(N, Got, Mine, After),
    (   Mine == Want -> true
    ;   fail_with("query ~s~n  swipl: ~q~n  shell: ~q~n", [Q, Want, Mine])
    ),
    compare_queries(Rest, After).
