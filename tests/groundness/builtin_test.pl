% Every entry of analyser/builtins.pl against execution: each modelled predicate is called
% with every mix of a dozen sample arguments (unbound, atomic, strings, proper, partial
% and cyclic lists and terms) plus a few that make it succeed, and every success must
% satisfy the formula the model gives, both the one for the goal as written with fresh
% arguments and the one for the goal as called. Errors count as no success. Entries are
% taken from the model itself, so a new one is checked without being listed here.

:- module(builtin_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(solution_sequences)).
:- use_module(util).

:- prolog_load_context(directory, D),
   directory_file_path(D, '../../analyser/builtins', P),
   use_module(P).

% Arguments of every call. Arity 5 takes the first eight only.
sample(_).
sample(a).
sample(1).
sample(2.5).
sample("s").
sample([]).
sample([b, a]).
sample([_]).
sample([a|_]).
sample(f(_)).
sample([f(1, a), f(1, _)]).                  % equal by key 1, one element not ground
sample(X) :- X = f(X).                       % cyclic and ground
sample(X) :- X = g(X, _).                    % cyclic, not ground

% extra(Name/Arity, Samples): what some entries need to succeed at all.
extra(sort/4, [0, 2, @<, @>, @=<, @>=]).
extra(msort/2, [[b-_, a-1]]).
extra(keysort/2, [[b-_, a-1]]).
extra(predsort/3, [compare, [b, a, b]]).
extra(must_be/2, Types) :- types(Types).
extra(is_of_type/2, Types) :- types(Types).
extra(format/3, [atom(_), string(_), codes(_), chars(_), codes(_, _), "~w", [x], [_]]).
extra('$gnd_sink'/1, [atom(_), string(_), codes(_), chars(_), codes(_, _)]).
extra(functor/3, [0, 2]).
extra(arg/3, [2, f(a, _)]).
extra(setarg/3, [f(a, _)]).
extra(nb_setarg/3, [f(a, _)]).
extra(numbervars/3, [0]).
extra(between/3, [0, 3]).
extra(succ/2, [0]).
extra(plus/3, [0, 2]).
extra(compare/3, [<, =]).
extra(blob/2, [atom, text]).
extra(sub_atom/5, [0, ab, b]).
extra(sub_string/5, [0, "ab", "b"]).
extra(atomic_list_concat/3, ['', '-', 'a-b']).
extra(split_string/4, ["a b", " ", ""]).
extra(string_code/3, [0]).
extra(sub_atom_icasechk/3, [0, ab, 'B']).
extra(open/3, [File, read]) :- this_file(File).
extra(open/4, [File, read, [type(text)]]) :- this_file(File).
extra(current_prolog_flag/2, [bounded, max_tagged_integer]).
extra(current_op/3, [200, xfx, is]).
extra(nb_getval/2, [gnd_builtin_test_key]).
extra(b_getval/2, [gnd_builtin_test_key]).
extra(atom_to_term/3, ['f(X, Y, X)']).
extra(copy_term/2, [f(a, _)]).
extra(tab/1, [0]).

types([integer, atom, boolean, positive_integer, nonneg, list, list(integer), list(_),
       oneof([a, f(_)]), between(0, 3), text, chars, codes, callable, compound, var]).

this_file(F) :- source_file(builtin_test:sample(_), F).

% Entries that cannot be called in a test: they end the process, or are not predicates.
not_called(halt/0).
not_called(halt/1).
not_called(abort/0).

% What the model's '$gnd_sink'(S) stands for.
run_goal('$gnd_sink'(S), with_output_to(S, write(x))) :- !.
run_goal(G, G).

% The modelled predicates, one Name/Arity each, from the model's own clauses.
modelled(PIs) :-
    findall(N/A, ( clause(analyser_builtins:builtin(H, _), _), nonvar(H), functor(H, N, A) ), PIs0),
    findall(N/A, analyser_builtins:text_predicate(N, A), PIs1),
    append(PIs0, PIs1, PIs2),
    sort(PIs2, PIs).

samples(PI, A, Ss) :-
    findall(S, sample(S), Generic0),
    (   A >= 5 -> length(Generic, 8), append(Generic, _, Generic0) ; Generic = Generic0 ),
    ( extra(PI, Extra) -> true ; Extra = [] ),
    append(Generic, Extra, Ss).

% Formula truth at a success. Cond's first side was decided at the call.
holds(true).
holds(and(Fs)) :- maplist(holds, Fs).
holds(ground(T)) :- ground(T).
holds(iff(A, B)) :- ( ground(A) -> ground(B) ; \+ ground(B) ).
holds(imp(A, B)) :- ( ground(A) -> ground(B) ; true ).
holds(unify(A, B)) :- A == B.
holds(cond(Before, B)) :- ( Before == true -> ground(B) ; true ).

% At the call, cond(A, B) becomes cond(WasGround, B).
at_call(F, F) :- var(F), !.
at_call(cond(A, B), cond(G, B)) :- !, ( ground(A) -> G = true ; G = false ).
at_call(and(Fs0), and(Fs)) :- !, maplist(at_call, Fs0, Fs).
at_call(F, F).

% A failing check: Goal as called, Goal at the success, the formula that does not hold.
violation(N/A, Ss, bad(Called, G, F)) :-
    length(Args0, A),
    maplist(sample_of(Ss), Args0),
    copy_term(Args0, Args),
    G =.. [N|Args],
    length(Fresh, A), General =.. [N|Fresh],
    (   gnd_builtin(General, FG0) -> true ; FG0 = true ),
    Fresh = Args,
    (   gnd_builtin(G, FC0) -> true ; FC0 = true ),
    at_call(FG0, FG), at_call(FC0, FC),
    copy_term(G, Called),
    run_goal(G, Run),
    catch(call_with_inference_limit(limit(3, quiet(Run)), 10000, R), _, fail),
    R \== inference_limit_exceeded,
    close_streams(Args),
    member(F, [FG, FC]),
    \+ holds(F).

sample_of(Ss, X) :- member(X, Ss).

quiet(G) :- with_output_to(string(_), G).

close_streams(Args) :-
    forall(( member(S, Args), blob(S, stream) ), catch(close(S), _, true)).

:- begin_tests(groundness_builtins, [ setup(( nb_setval(gnd_builtin_test_key, f(_)),
                                              open_string("ab", In), see(In) )),
                                      cleanup(seen) ]).

test(model_holds_at_every_success, [forall(( modelled(PIs), member(PI, PIs),
                                             \+ not_called(PI) )),
                                    true(Bad == [])]) :-
    PI = _/A,
    samples(PI, A, Ss),
    findall(V, limit(3, violation(PI, Ss, V)), Bad).

% The reproduction that first showed sort/4 dropping a non-ground element.
test(sort4_drops_by_key) :-
    program_file(sort4, File),
    analyse(File, Preds),
    memberchk(t/1-pred(1, F, _), Preds),
    gnd_ground_args(F, 1, Args),
    assertion(Args == []).

:- end_tests(groundness_builtins).
