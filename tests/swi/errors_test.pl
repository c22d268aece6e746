% Every error term that bad input gets from library(bdds), as a real SWI-Prolog exception
% error(Formal, context(Name/Arity, _)): the argument conversions of every predicate, then
% the errors the library finds after conversion. resource_error(memory) cannot be provoked
% from Prolog; the fake resource's suite covers its mapping.

:- module(errors_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(bdds)).
:- use_module(library(process)).
:- use_module(library(filesex)).

raises(Goal, Formal, PI) :-
    catch((Goal, Outcome = succeeded), E, Outcome = E),
    (   subsumes_term(error(Formal, context(PI, _)), Outcome)
    ->  true
    ;   format(user_error, "~q gave ~q, expected ~q~n", [Goal, Outcome, error(Formal, context(PI, _))]),
        fail
    ).

% The modes of each predicate's arguments, from the library's own table (written at build
% time beside the foreign library): b integer naming a function, i integer, s text, o
% integer out; a list or a map argument gets a valid term of its kind.
:- absolute_file_name(foreign(bdds_predicate_modes), File, [extensions([pl]), access(read)]),
   load_files(File, [if(true)]).

mode(Name, Modes) :- predicate_modes(Name, Letters), maplist(test_mode, Letters, Modes).

test_mode(l, [1]) :- !.
test_mode(m, m(1)) :- !.
test_mode(M, M).

% A call of Name with Bad at argument position N (1-based) and valid values elsewhere; the
% text argument names a file in a folder that does not exist, so nothing is ever written.
call_with(Name, N, Bad, Goal) :-
    mode(Name, Modes),
    foldl(arg_for(N, Bad), Modes, Args, 1, _),
    Goal =.. [Name|Args].

arg_for(N, Bad, _, Bad, N, N1) :- !, N1 is N + 1.
arg_for(_, _, Mode, Arg, I, I1) :- I1 is I + 1, valid(Mode, Arg).

valid(i, 1) :- !.
valid(b, 1) :- !.
valid(s, '/nonexistent-bdds-dir/f.dot') :- !.
valid(o, _) :- !.
valid(Term, Term).

position(Name, Kinds, N) :- mode(Name, Modes), nth1(N, Modes, K), memberchk(K, Kinds).

:- begin_tests(bdds_registration).

% The 22 predicates of the table, bdds_version/1 and bdds_session/1 (Prolog over the binding).
test(all_24_exported_and_foreign) :-
    module_property(bdds, exports(Exports)),
    length(Exports, 24),
    predicate_property(bdds:bdds_version(_), foreign),
    memberchk(bdds_session/1, Exports),
    forall(mode(Name, Modes),
           ( length(Modes, A), memberchk(Name/A, Exports),
             functor(H, Name, A), predicate_property(bdds:H, foreign) )).

:- end_tests(bdds_registration).

:- begin_tests(bdds_argument_errors).

test(integer_in_not_integer, forall((mode(Name, _), position(Name, [i, b], N),
                                     member(Bad, [a, 3.0, "1", f(x), [1]])))) :-
    call_with(Name, N, Bad, Goal), mode(Name, Modes), length(Modes, A),
    raises(Goal, type_error(integer, Bad), Name/A).

test(integer_in_outside_32_bits, forall((mode(Name, _), position(Name, [i, b], N),
                                        member(Bad, [4294967296, -2147483649, 36893488147419103232])))) :-
    call_with(Name, N, Bad, Goal), mode(Name, Modes), length(Modes, A),
    raises(Goal, type_error(integer, Bad), Name/A).

% A plain integer is signed: the upper half of the unsigned range, which a reference takes,
% is refused as written rather than wrapped to a negative number.
test(plain_integer_in_beyond_signed_32_bits, forall((mode(Name, _), position(Name, [i], N),
                                                     member(Bad, [2147483648, 4294967295])))) :-
    call_with(Name, N, Bad, Goal), mode(Name, Modes), length(Modes, A),
    raises(Goal, type_error(integer, Bad), Name/A).

test(integer_in_unbound, forall((mode(Name, _), position(Name, [i, b], N)))) :-
    call_with(Name, N, _, Goal), mode(Name, Modes), length(Modes, A),
    raises(Goal, instantiation_error, Name/A).

test(not_a_live_function, forall((mode(Name, _), position(Name, [b], N),
                                  member(Bad, [99999, 4294967295, 2147483648, -1])))) :-
    call_with(Name, N, Bad, Goal), mode(Name, Modes), length(Modes, A),
    raises(Goal, domain_error(bdd, Bad), Name/A).

test(only_the_first_bad_argument_is_reported) :-
    raises(bdd_and(a, b, _), type_error(integer, a), bdd_and/3),
    raises(bdd_and(1, b, _), type_error(integer, b), bdd_and/3),
    raises(bdd_rename_apart(1, 2, x, _), type_error(integer, x), bdd_rename_apart/4),
    raises(bdd_print_dot(7, a), type_error(atom, 7), bdd_print_dot/2),
    raises(bdd_and(99999, a, _), domain_error(bdd, 99999), bdd_and/3).

test(file_name_not_text, forall(member(Bad, [123, 1.5, f(x), [0'a, 0'b]]))) :-
    raises(bdd_print_dot(Bad, 1), type_error(atom, Bad), bdd_print_dot/2).

test(file_name_unbound) :-
    raises(bdd_print_dot(_, 1), instantiation_error, bdd_print_dot/2).

test(reference_dead_after_start) :-
    bdd_variable(3, F), F > 1,
    bdd_start,
    raises(bdd_and(F, 1, _), domain_error(bdd, F), bdd_and/3),
    raises(bdd_print(F), domain_error(bdd, F), bdd_print/1).

test(integer_out_bound_to_another_value_fails, [fail]) :- bdd_true(0).
test(integer_out_bound_to_non_integer_fails, [fail]) :- bdd_maximum(max).

:- end_tests(bdds_argument_errors).

:- begin_tests(bdds_input_errors).

x(V, F) :- bdd_variable(V, F).

test(variable_out_of_range, forall(member(Goal-V-PI,
        [ bdd_variable(128, _)-128-(bdd_variable/2),
          bdd_variable(-1, _)-(-1)-(bdd_variable/2),
          bdd_variable(2147483647, _)-2147483647-(bdd_variable/2),
          bdd_iff(128, [1], _)-128-(bdd_iff/3),
          bdd_iff(1, [2, 200], _)-200-(bdd_iff/3),
          bdd_iff(1, [-1], _)-(-1)-(bdd_iff/3),
          bdd_and_list([1, 128], _)-128-(bdd_and_list/2),
          bdd_and_list([-7], _)-(-7)-(bdd_and_list/2),
          bdd_proj_onto_exists(1, [3, -1], _)-(-1)-(bdd_proj_onto_exists/3),
          bdd_proj_onto_exists(1, [3, 255], _)-255-(bdd_proj_onto_exists/3)
        ]))) :-
    raises(Goal, domain_error(bdd_variable, V), PI).

test(rename_target_out_of_range) :-
    x(1, X1),
    raises(bdd_rename(X1, f(200), _), domain_error(bdd_variable, 200), bdd_rename/3),
    raises(bdd_rename(X1, f(-2), _), domain_error(bdd_variable, -2), bdd_rename/3),
    raises(bdd_reverse_rename(X1, f(200), _), domain_error(bdd_variable, 200), bdd_reverse_rename/3),
    raises(bdd_reverse_rename(X1, f(2, -1), _), domain_error(bdd_variable, -1), bdd_reverse_rename/3).

test(tagging_of_variable_64) :-
    x(64, X), raises(bdd_tagging(X, _), domain_error(bdd_variable, 128), bdd_tagging/2).

% The target is computed without overflow, so it may lie outside 32 bits.
test(rename_apart_target_out_of_range, forall(member(N-Off-T, [10-123-128, 10-(-7)-(-2),
                                                              10-2147483647-2147483652,
                                                              127-(-2147483648)-(-2147483643)]))) :-
    x(5, X),
    raises(bdd_rename_apart(X, N, Off, _), domain_error(bdd_variable, T), bdd_rename_apart/4).

test(element_not_integer, forall(member(Goal-C-PI,
        [ bdd_and_list([1, a], _)-a-(bdd_and_list/2),
          bdd_iff(1, [2, 3.0], _)-3.0-(bdd_iff/3),
          bdd_proj_onto_exists(1, [3, a], _)-a-(bdd_proj_onto_exists/3),
          bdd_proj_onto_exists(1, [2147483648], _)-2147483648-(bdd_proj_onto_exists/3),
          bdd_and_list([4294967295], _)-4294967295-(bdd_and_list/2),
          bdd_rename(1, f(a), _)-a-(bdd_rename/3),
          bdd_reverse_rename(1, f(1, "2"), _)-"2"-(bdd_reverse_rename/3)
        ]))) :-
    raises(Goal, type_error(integer, C), PI).

test(element_unbound, forall(member(Goal-PI, [ bdd_and_list([1, _], _)-(bdd_and_list/2),
                                               bdd_iff(1, [_], _)-(bdd_iff/3),
                                               bdd_proj_onto_exists(1, [_], _)-(bdd_proj_onto_exists/3),
                                               bdd_rename(1, f(_), _)-(bdd_rename/3) ]))) :-
    raises(Goal, instantiation_error, PI).

test(map_without_functor, forall((member(Name, [bdd_rename, bdd_reverse_rename]),
                                  member(Map, ["str", 5, 2.5])))) :-
    G =.. [Name, 1, Map, _],
    raises(G, type_error(callable, Map), Name/3).

test(map_unbound, forall(member(Name, [bdd_rename, bdd_reverse_rename]))) :-
    G =.. [Name, 1, _, _],
    raises(G, instantiation_error, Name/3).

test(list_or_term_longer_than_the_buffer) :-
    numlist(0, 254, L255), maplist(mod128, L255, Vs255),
    bdd_and_list(Vs255, _),
    raises(bdd_and_list([1|Vs255], _), representation_error(max_arity), bdd_and_list/2),
    raises(bdd_iff(0, [1|Vs255], _), representation_error(max_arity), bdd_iff/3),
    length(A254, 254), maplist(=(1), A254), M254 =.. [f|A254], bdd_rename(1, M254, _),
    M255 =.. [f, 1|A254],
    raises(bdd_rename(1, M255, _), representation_error(max_arity), bdd_rename/3).

% Each reason a file cannot be opened gets the error SWI-Prolog's own open/3 gives it (the
% oracle, asked on the same path), and nothing is written: a folder, a missing folder, a
% name too long, a loop of symbolic links, a folder without write access (not for root), a
% file system that takes no new files. A FIFO that no process reads is refused at once,
% where open/3 would wait for a reader.
test(dot_file_cannot_be_opened) :-
    tmp_file(bdds_dir, Dir), make_directory(Dir),
    directory_file_path(Dir, 'missing/f.dot', Missing),
    length(Cs, 300), maplist(=(0'a), Cs), atom_codes(Long0, Cs), directory_file_path(Dir, Long0, Long),
    directory_file_path(Dir, loop1, Loop1), directory_file_path(Dir, loop2, Loop2),
    link_file(Loop2, Loop1, symbolic), link_file(Loop1, Loop2, symbolic),
    directory_file_path(Dir, ro, RO), make_directory(RO), chmod(RO, -(w)), directory_file_path(RO, 'f.dot', InRO),
    directory_file_path(Dir, fifo, Fifo), process_create(path(mkfifo), [Fifo], []),
    x(2, F),
    call_cleanup(
        ( forall(member(P, [Dir, Missing, Long, Loop1, InRO, '/sys/bdds-test.dot']),
                 ( catch(( open(P, write, S), close(S), delete_file(P) ), error(Formal, _), true),
                   (   var(Formal) -> true     % open/3 could write it: no case here
                   ;   raises(bdd_print_dot(P, F), Formal, bdd_print_dot/2)
                   ) )),
          raises(bdd_print_dot(Fifo, F), existence_error(source_sink, Fifo), bdd_print_dot/2),
          atom_string(Missing, S),
          raises(bdd_print_dot(S, F), existence_error(source_sink, S), bdd_print_dot/2),
          \+ exists_file(Missing), \+ exists_file(InRO) ),
        ( chmod(RO, +(w)), delete_directory_and_contents(Dir) )).

% A cyclic list is no list, wherever it is read, and the culprit is the list as passed; a
% finite list longer than the readers take is too long, whatever its tail.
test(cyclic_list, forall((member(Make, [cycle1, cycle3, lasso, long_lasso]),
                          member(Name-G-L, [bdd_and_list-bdd_and_list(L, _),
                                            bdd_iff-bdd_iff(0, L, _),
                                            bdd_proj_onto_exists-bdd_proj_onto_exists(1, L, _)])))) :-
    call(Make, L),
    catch(G, error(Formal, context(PI, _)), true),
    Formal = type_error(list, C), C == L, functor(G, Name, A), PI == Name/A.

test(long_list) :-
    numlist(0, 255, N256), maplist(mod128, N256, L), L = [_|L255],
    x(1, X1),
    raises(bdd_proj_onto_exists(X1, L, _), representation_error(max_arity), bdd_proj_onto_exists/3),
    raises(bdd_and_list(L, _), representation_error(max_arity), bdd_and_list/2),
    bdd_proj_onto_exists(X1, L255, R), R == X1.

% A list argument is a list as must_be(list, L) has it, whatever its elements and length: one
% that is unbound or ends in an unbound tail is not instantiated enough, one that ends in
% another term is no list. (The shell reads any of these up to its tail, as the original
% host does: bdd_and_list(foo, R) gives R = 1 there.)
test(improper_list, forall(( member(L-Formal, [ _-instantiation_error,
                                                [1|_]-instantiation_error,
                                                [1, 2|T]-instantiation_error,
                                                foo-type_error(list, foo),
                                                7-type_error(list, 7),
                                                [1|foo]-type_error(list, [1|foo]),
                                                [1, 2|3]-type_error(list, [1, 2|3]),
                                                [a|b]-type_error(list, [a|b]),
                                                "12"-type_error(list, "12") ]),
                             member(G-PI, [ bdd_and_list(L, _)-(bdd_and_list/2),
                                            bdd_iff(3, L, _)-(bdd_iff/3),
                                            bdd_iff(200, L, _)-(bdd_iff/3),
                                            bdd_proj_onto_exists(1, L, _)-(bdd_proj_onto_exists/3) ])))) :-
    T = _,
    raises(G, Formal, PI).

test(long_improper_list, forall(member(Tail-Formal, [foo-type_error(list, _), _-instantiation_error]))) :-
    numlist(0, 300, N), maplist(mod128, N, V), append(V, Tail, L),
    raises(bdd_and_list(L, _), Formal, bdd_and_list/2).

test(file_name_holding_nul, forall(member(Make, [atom, string]))) :-
    tmp_file(bdds_nul, Dir), make_directory(Dir),
    atomic_list_concat([Dir, '/g', '\0', '.dot'], A),
    ( Make == atom -> File = A ; atom_string(A, File) ),
    atom_concat(Dir, '/g', Cut),
    call_cleanup(( raises(bdd_print_dot(File, 1), domain_error(file_name, File), bdd_print_dot/2),
                   \+ exists_file(Cut) ),
                 delete_directory(Dir)).

% A full disk: an error, and the export leaves no mark behind (a marked node would be left
% out of the next export).
test(dot_write_fails) :-
    x(2, A), x(5, B), bdd_or(A, B, F),
    tmp_file(bdds_before, P1), tmp_file(bdds_after, P2),
    bdd_print_dot(P1, F),
    raises(bdd_print_dot('/dev/full', F), io_error(write, '/dev/full'), bdd_print_dot/2),
    bdd_print_dot(P2, F),
    read_file_to_string(P1, S1, []), read_file_to_string(P2, S2, []),
    delete_file(P1), delete_file(P2),
    S1 == S2.

% After all the errors above the store is as before and goes on working.
test(store_usable_after_errors) :-
    catch(bdd_and(a, 1, _), _, true),
    catch(bdd_and_list([1, 128], _), _, true),
    catch(bdd_and_list([1|foo], _), _, true),
    x(1, A), x(2, B), bdd_and(A, B, AB), bdd_and_list([2, 1], AB2), AB == AB2.

:- end_tests(bdds_input_errors).

mod128(I, V) :- V is I mod 128.

cycle1(L) :- L = [1|L].
cycle3(L) :- L = [1, 2, 3|L].
lasso(L) :- T = [3, 4|T], L = [1, 2|T].
long_lasso(L) :- numlist(1, 300, P), maplist(mod128, P, Vs), T = [7|T], append(Vs, T, L).
