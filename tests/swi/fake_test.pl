% The SWI binding over the fake resource of the library's shape (tests/host/fake_resource.cpp): term
% slots and their reset, integer conversion both ways, text, lists and compound terms,
% every error code and culprit kind, the lock across threads, and output order.
% Run with -p foreign=<build>/runtime/swi/fake (see run.pl).

:- module(fake_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(process)).
:- use_module(library(readutil)).
:- use_module(shell_format).

:- use_foreign_library(foreign(bdds_swi)).

% The codes of the error table and the culprit flags, by name (written at build time beside
% the fake binding): error_code(Name, Code), culprit_flag(Kind, Flag).
:- absolute_file_name(foreign(bdds_error_codes), File, [extensions([pl]), access(read)]),
   load_files(File, [if(true)]).

% Code is the code called Name with the culprit flags Flags added.
code(Name, Flags, Code) :-
    error_code(Name, Base),
    foldl([F, C0, C]>>(culprit_flag(F, V), C is C0 \/ V), Flags, Base, Code).

% A code that the table does not have.
unknown_code(0x3ff).

% error(Formal, context(Name/Arity, _)) raised by Goal, with nothing else bound.
raises(Goal, Formal, PI) :-
    catch((Goal, Outcome = succeeded), E, Outcome = E),
    (   subsumes_term(error(Formal, context(PI, _)), Outcome)
    ->  true
    ;   format(user_error, "~q gave ~q, expected ~q~n", [Goal, Outcome, error(Formal, context(PI, _))]),
        fail
    ).

:- begin_tests(fake_registration).

% The table's twelve entries and the binding's own bdds_version/1 and three session predicates.
test(every_table_entry_registered_until_null_stub) :-
    forall(member(PI, [fake_add/3, fake_sum/2, fake_args/2, fake_text/2, fake_raise/2,
                       fake_raise_wide/1, fake_raise_term/2, fake_fresh/1,
                       fake_reset_keeps_args/2, bdd_print_fake/1, fake_bump/1, fake_leak/0,
                       bdds_version/1, '$bdds_session_try'/1, '$bdds_session_wait'/0,
                       '$bdds_session_end'/1]),
           (   PI = N/A, functor(H, N, A),
               predicate_property(fake_test:H, foreign)
           )),
    aggregate_all(count, (predicate_property(fake_test:H, foreign), \+ predicate_property(fake_test:H, imported_from(_))), 16).

:- end_tests(fake_registration).

:- begin_tests(fake_integers).

% In: -2^31 .. 2^32-1, the upper half meaning the same 32-bit word as its negative.
% Out: always the unsigned value.
test(round_trip, forall(member(A-B-R, [0-5-5, 4294967295-1-0, (-1)-0-4294967295,
                                       2147483647-1-2147483648, (-2147483648)-0-2147483648,
                                       4294967295-0-4294967295]))) :-
    fake_add(A, B, R0), R0 == R.

test(outside_32_bits_or_not_integer_is_type_error,
     forall(member(Bad, [4294967296, -2147483649, 1180591620717411303424, 3.0, 0.0, a, "7", f(1), [1]]))) :-
    raises(fake_add(Bad, 0, _), type_error(integer, Bad), fake_add/3).

test(unbound_is_instantiation_error) :-
    raises(fake_add(_, 0, _), instantiation_error, fake_add/3).

test(first_bad_argument_reported) :-
    raises(fake_add(1, b, _), type_error(integer, b), fake_add/3),
    raises(fake_add(a, b, _), type_error(integer, a), fake_add/3).

test(bound_output_that_differs_fails_quietly, fail) :- fake_add(1, 1, 3).
test(bound_output_not_integer_fails, fail) :- fake_add(1, 1, foo).
test(bound_output_equal_succeeds) :- fake_add(1, 1, 2).

:- end_tests(fake_integers).

:- begin_tests(fake_terms).

test(lists, forall(member(L-S, [[1, 2, 3]-6, []-0, foo-0, "abc"-0, [-1, 1]-0, [2147483647, -2147483647]-0]))) :-
    fake_sum(L, S0), S0 == S.

test(partial_list_read_up_to_its_tail) :-
    fake_sum([1, 2|_], 3), fake_sum([1, 2|foo], 3).

test(list_element_not_integer_is_reported_by_reference) :-
    raises(fake_sum([1, a], _), type_error(integer, a), fake_sum/2),
    raises(fake_sum([1, 2.5], _), type_error(integer, 2.5), fake_sum/2),
    raises(fake_sum([1, _], _), instantiation_error, fake_sum/2).

% Elements are signed 32-bit numbers: the unsigned upper half of an argument is refused.
test(list_element_outside_signed_32_bits, forall(member(Big, [2147483648, 4294967295, -2147483649]))) :-
    raises(fake_sum([Big], _), type_error(integer, Big), fake_sum/2),
    raises(fake_args(f(Big), _), type_error(integer, Big), fake_args/2).

test(compound_terms, forall(member(T-R, [f(1, 2)-2003, g-0, []-0, h(-1)-999, k(-3, 3)-2000]))) :-
    fake_args(T, R0), R0 == R.

test(no_functor_is_type_error_callable) :-
    raises(fake_args("str", _), type_error(callable, "str"), fake_args/2),
    raises(fake_args(5, _), type_error(callable, 5), fake_args/2),
    raises(fake_args(_, _), instantiation_error, fake_args/2),
    raises(fake_args(f(1, a), _), type_error(integer, a), fake_args/2).

test(fresh_reference_holds_nil) :- fake_fresh(1).

test(reset_never_releases_argument_references) :-
    fake_reset_keeps_args(7, R), R == 7,
    X = 42, fake_reset_keeps_args(X, 42).

:- end_tests(fake_terms).

:- begin_tests(fake_text).

test(atoms_and_strings_are_text, forall(member(T-N, [abc-3, "abcd"-4, ''-0, 'a b/c.dot'-9]))) :-
    fake_text(T, N0), N0 == N.

test(not_text, forall(member(Bad, [123, 1.5, [a, b], f(x), [0'a]]))) :-
    raises(fake_text(Bad, _), type_error(atom, Bad), fake_text/2).

test(unbound_text) :- raises(fake_text(_, _), instantiation_error, fake_text/2).

:- end_tests(fake_text).

:- begin_tests(fake_errors).

% Codes with a culprit value: the host makes the (signed) value into an integer.
test(value_culprits, forall(member(Name-V-Formal,
        [ domain_bdd-77-domain_error(bdd, 77),
          domain_bdd_variable-(-5)-domain_error(bdd_variable, -5),
          domain_bdd_variable-128-domain_error(bdd_variable, 128),
          type_integer-9-type_error(integer, 9),
          max_arity-0-representation_error(max_arity),
          resource_memory-0-resource_error(memory),
          internal_fault-0-system_error(bdds_internal_fault),
          open_path_length-0-representation_error(max_path_length),
          open_symlinks-0-representation_error(max_symbolic_links),
          open_files-0-resource_error(max_files),
          interrupted-0-system_error(interrupted)  % asked to stop with no exception pending
        ]))) :-
    code(Name, [], Code),
    raises(fake_raise(Code, V), Formal, fake_raise/2).

test(unknown_code) :-
    unknown_code(Code),
    culprit_flag(value, Flag), Reported is Code \/ Flag,
    raises(fake_raise(Code, 0), system_error(bdds_error_code(Reported)), fake_raise/2).

% In the word, or by address (BDDS_CULPRIT_WIDE) as a 32-bit library passes it.
test(value_culprit_outside_32_bits, forall(member(Flags, [[], [wide]]))) :-
    code(domain_bdd_variable, Flags, Code),
    raises(fake_raise_wide(Code), domain_error(bdd_variable, 1099511627781), fake_raise_wide/1).

% Codes whose culprit is the argument term itself, or (ref) the slot holding it.
test(term_culprits, forall(member(Name/Flags-C-Formal,
        [ expected_integer/[]-a-type_error(integer, a),
          expected_integer/[]-_-instantiation_error,
          expected_text/[]-5-type_error(atom, 5),
          expected_text/[]-_-instantiation_error,
          domain_bdd/[]-4294967295-domain_error(bdd, 4294967295),
          type_integer/[ref]-foo-type_error(integer, foo),
          type_integer/[ref]-_-instantiation_error,
          type_callable/[ref]-5-type_error(callable, 5),
          type_callable/[ref]-_-instantiation_error,
          open_permission/[ref]-'/x.dot'-permission_error(open, source_sink, '/x.dot'),
          open_existence/[ref]-"d/x.dot"-existence_error(source_sink, "d/x.dot"),
          io_write/[ref]-'/x.dot'-io_error(write, '/x.dot'),
          long_list/[ref]-[1, 2, 3]-representation_error(max_arity)
        ]))) :-
    code(Name, Flags, Code),
    raises(fake_raise_term(Code, C), Formal, fake_raise_term/2).

% A list the library stopped reading is too long, or, when it is cyclic, no list at all.
test(long_or_cyclic_list) :-
    L = [1, 2|L],
    code(long_list, [ref], Code),
    catch(fake_raise_term(Code, L), error(type_error(list, C), context(fake_raise_term/2, _)), true),
    C == L.

test(error_leaves_binding_usable) :-
    catch(fake_add(a, 1, _), _, true),
    fake_add(2, 3, 5).

:- end_tests(fake_errors).

% Both hosts build their error terms from one table: every code of the table (and one it
% does not know), with each kind of culprit, gives the same answer here as in the bdds shell over the
% same fake resource ($BDDS_SHELL; the test is skipped without it). A refused text
% (glue_get_string met a NUL) cannot be written in the shell's syntax; both hosts' tests
% cover it on their own.
:- begin_tests(fake_errors_both_hosts, [condition(getenv('BDDS_SHELL', _))]).

error_query(Q) :-
    (   error_code(_, Code) ; unknown_code(Code) ),
    (   format(string(Q), "fake_raise(~d, -7).", [Code])
    ;   culprit_flag(wide, W), Wide is Code \/ W, format(string(Q), "fake_raise_wide(~d).", [Wide])
    ;   member(Flag, [0, ref]), ( Flag == ref -> culprit_flag(ref, F) ; F = 0 ), Term is Code \/ F,
        member(C, ["foo", "f(x)", "_"]),
        format(string(Q), "fake_raise_term(~d, ~s).", [Term, C])
    ).

swi_answer(Text, Answer) :-
    term_string(Q, Text, [variable_names(Names)]),
    catch(( call(Q) -> Outcome = true ; Outcome = false ), E, Outcome = error(E)),
    with_output_to(string(A0), write_answer(Outcome, Names)),
    split_string(A0, "", "\n", [Answer]).

test(same_error_terms) :-
    findall(Q, error_query(Q), Queries),
    maplist(swi_answer, Queries, Want),
    getenv('BDDS_SHELL', Shell),
    absolute_file_name(foreign('libbdds.so'), Lib, [access(read)]),
    tmp_file_stream(text, Script, Out),
    forall(member(Q, Queries), format(Out, "~s~n", [Q])),
    close(Out),
    setenv('BDDS_LIBRARY', Lib),
    process_create(Shell, [Script], [stdout(pipe(S)), process(P)]),
    read_string(S, _, Text), close(S),
    process_wait(P, _),
    unsetenv('BDDS_LIBRARY'),
    delete_file(Script),
    split_string(Text, "\n", "", Parts), append(Got, [""], Parts),
    forall(( nth1(I, Queries, Q), nth1(I, Want, W), nth1(I, Got, G), W \== G ),
           format(user_error, "~s~n  swipl: ~s~n  shell: ~s~n", [Q, W, G])),
    Got == Want.

:- end_tests(fake_errors_both_hosts).

:- begin_tests(fake_threads).

% fake_bump is a racy read-modify-write: only the binding's lock keeps every value unique.
test(calls_from_several_threads_are_serialised) :-
    fake_bump(Start),
    Threads = 6, Calls = 3000,
    findall(Id, (between(1, Threads, _), thread_create(bump_many(Calls), Id, [])), Ids),
    maplist(thread_join_true, Ids),
    fake_bump(End),
    End - Start =:= Threads * Calls + 1.

bump_many(N) :- forall(between(1, N, _), fake_bump(_)).
thread_join_true(Id) :- thread_join(Id, Status), Status == true.

:- end_tests(fake_threads).

:- begin_tests(fake_output).

% What the resource hands to glue_put_text reaches current_output once the call succeeds,
% all its pieces in order; a call that raises an error prints nothing.
test(printed_on_current_output_unless_an_error, true(S == "fake 1\nfake 3\n")) :-
    with_output_to(string(S), ( bdd_print_fake(1), catch(bdd_print_fake(-2), E, true), bdd_print_fake(3) )),
    subsumes_term(error(domain_error(bdd, -2), context(bdd_print_fake/1, _)), E).

:- end_tests(fake_output).
