% Known answers: for each predicate of the hand-made programs, the arguments ground on
% success and the whole groundness function, worked out by hand as a formula over the
% arguments a(1), a(2), ... and compared as truth tables.

:- module(known_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(util).

% expect(Program, Key, GroundArgs, Function)
expect(lists, append/3, [], iff(a(3), and([a(1), a(2)]))).
expect(lists, nrev/2, [], iff(a(1), a(2))).
expect(lists, member/2, [], imp(a(2), a(1))).
expect(qsort, qsort/2, [], iff(a(1), a(2))).
expect(qsort, partition/4, [1, 3, 4], and([a(1), a(3), a(4)])).
expect(qsort, append/3, [], iff(a(3), and([a(1), a(2)]))).
expect(arith, len/2, [2], a(2)).
expect(arith, sum/2, [1, 2], and([a(1), a(2)])).
expect(arith, fact/2, [1, 2], and([a(1), a(2)])).
expect(arith, count/3, [], and([iff(a(2), a(3)), or([a(1), a(2)])])).
expect(arith, max_of/2, [], iff(a(1), a(2))).   % > failed: numbers
expect(mutual, even_len/2, [1, 2], and([a(1), a(2)])).
expect(mutual, odd_len/2, [1, 2], and([a(1), a(2)])).
expect(mutual, copy_a/2, [], iff(a(1), a(2))).
expect(mutual, copy_b/2, [], iff(a(1), a(2))).
expect(mutual, expr/2, [], iff(a(1), a(2))).
expect(mutual, term/2, [], iff(a(1), a(2))).
expect(builtins, name_arity/3, [2, 3], and([a(2), a(3)])).
expect(builtins, first_arg/2, [], imp(a(1), a(2))).
expect(builtins, univ/2, [], iff(a(1), a(2))).
expect(builtins, same/2, [], iff(a(1), a(2))).
expect(builtins, copy/2, [], true).
expect(builtins, ground_copy/2, [1, 2], and([a(1), a(2)])).
expect(builtins, all_of/2, [], true).
expect(builtins, constants/1, [1], a(1)).
expect(builtins, member_of/2, [], imp(a(2), a(1))).
expect(builtins, pick/3, [], or([and([a(1), iff(a(3), a(2))]), a(3)])).
expect(builtins, either/2, [], imp(a(2), a(1))).
expect(builtins, not_there/2, [], iff(a(1), a(2))).
expect(builtins, never/1, [1], not(true)).
expect(builtins, unify/2, [1, 2], and([a(1), a(2)])).
expect(builtins, mixed/3, [], or([and([iff(a(2), a(1)), a(3)]), iff(a(3), a(1))])).
expect(control, keys/1, [1], a(1)).
expect(control, sizes/2, [2], a(2)).
expect(control, safe/2, [2], a(2)).
expect(control, greeting/3, [1], and([a(1), iff(a(2), a(3))])).
expect(control, name/3, [1], and([a(1), iff(a(2), a(3))])).
expect(control, first/2, [], iff(a(1), a(2))).
expect(control, (===>)/2, [], iff(a(1), a(2))).
expect(control, member_of/2, [], imp(a(2), a(1))).
expect(control, last_of/2, [], imp(a(1), a(2))).
expect(control, big/1, [1], a(1)).
expect(control, counter/1, [], true).
expect(control, tick/1, [], true).
expect(imports, nrev/2, [], iff(a(1), a(2))).
expect(imports, mem/2, [], imp(a(2), a(1))).
expect(imports, snoc/2, [], iff(a(1), a(2))).
expect(autoload, last_of/2, [], imp(a(1), a(2))).
expect(autoload, total/2, [1, 2], and([a(1), a(2)])).
expect('modules/main', p/2, [], true).
expect('modules/main', q/2, [], iff(a(1), a(2))).
expect('modules/main', r/2, [1, 2], and([a(1), a(2)])).
expect('modules/main', s/2, [], imp(a(1), a(2))).
expect(loading, f/2, [], true).                % X = D.a: D need not be ground
expect(loading, g/2, [], true).                % succeeds
expect(loading, r/1, [], true).                % the flag the file creates picks r(_)
expect(loading, d/1, [], true).
expect(loading, e/1, [], true).
expect(loading, h/1, [], true).
expect(loading, t/1, [], true).                % tabled as dynamic
expect(loading, sp/2, [], true).               % answers combined by a lattice mode
expect(loading, shortest/3, [1, 2, 3], and([a(1), a(2), a(3)])).  % =< failed: numbers
expect(own_maplist, m/2, [], true).            % its maplist/3 is not library(apply)'s
expect(precision, sgn/2, [1, 2], and([a(1), a(2)])).
expect(precision, univ/3, [2], and([a(2), iff(a(1), a(3))])).
expect(precision, pick/3, [1], and([a(1), imp(a(2), a(3))])).
expect(meta, atoms/1, [1], a(1)).
expect(meta, pairs/2, [], iff(a(1), a(2))).
expect(meta, sum/2, [1, 2], and([a(1), a(2)])).
expect(meta, tag/3, [], and([imp(a(3), a(2)), imp(and([a(1), a(2)]), a(3))])).
expect(meta, lens/2, [2], a(2)).
expect(meta, open_closure/2, [], true).

% expect_sharing(Program, Key, Groups): the sharing groups among argument positions on
% success, worked out by hand. A variable of append's result comes from either list or
% both; member's element is in the list, which may hold other variables; partition's
% pivot is free only when the list is empty, and the comparisons ground the rest.
expect_sharing(lists, append/3, [[1,2,3],[1,3],[2,3]]).
expect_sharing(lists, nrev/2, [[1,2]]).
expect_sharing(lists, member/2, [[1,2],[2]]).
expect_sharing(qsort, qsort/2, [[1,2]]).
expect_sharing(qsort, partition/4, [[2]]).
expect_sharing(control, sizes/2, [[1]]).
expect_sharing(builtins, copy/2, [[1],[2]]).
expect_sharing(builtins, same/2, [[1],[2]]).           % == binds nothing
expect_sharing(builtins, pick/3, [[1],[2],[2,3]]).
expect_sharing(builtins, never/1, []).
expect_sharing(control, first/2, [[1,2]]).
expect_sharing(control, counter/1, [[1]]).
expect_sharing(imports, nrev/2, [[1,2]]).

:- begin_tests(groundness_known).

test(known_sharing, [forall(expect_sharing(Prog, Key, Want)), true(Got == Want)]) :-
    program_file(Prog, File),
    analyse(File, [imports(true), domain(sharing)], Preds),
    memberchk(Key-pred(A, S, _), Preds),
    sharing_groups(S, A, Got).

% With both domains, Pos's ground arguments leave every group: control's greeting/3
% grounds its first argument.
test(both_drops_pos_ground) :-
    program_file(control, File),
    analyse(File, [imports(true), domain(both)], Preds),
    memberchk((greeting/3)-pred(3, V, closed), Preds),
    V = both(F, _),
    gnd_ground_args(F, 3, [1]),
    sharing_groups(V, 3, Groups),
    assertion(\+ ( member(G, Groups), memberchk(1, G) )).


test(known_answer, [forall(expect(Prog, Key, Ground, Formula)), true(Got == Ground-Want)]) :-
    program_file(Prog, File),
    analyse(File, Preds),
    memberchk(Key-pred(A, F, _), Preds),
    gnd_ground_args(F, A, Got0),
    bdd_table(F, A, Table),
    formula_table(Formula, A, Want),
    Got = Got0-Table.

% Every predicate of every program has its expectation, in source order.
test(every_predicate_expected, [forall(member(Prog, [lists, qsort, arith, mutual, builtins, control,
                                                      loading, precision]))]) :-
    program_file(Prog, File),
    analyse(File, Preds),
    pairs_keys(Preds, Keys),
    findall(K, expect(Prog, K, _, _), Expected),
    assertion(Keys == Expected).

% A dynamic predicate gives its callers no information, but its own clauses are shown.
test(dynamic_predicate) :-
    program_file(control, File),
    analyse(File, Preds),
    memberchk((counter/1)-pred(1, F, open([dynamic], Local)), Preds),
    F == 1,
    gnd_ground_args(Local, 1, [1]).

% Clause variables are numbered step by step and reused once dead: a chain of 301
% variables with at most three alive at once fits.
test(long_chain_fits) :-
    length(Vs, 301),
    chain_goals(Vs, Gs),
    Vs = [First|_], last(Vs, Last),
    list_to_conj(Gs, Body),
    with_program([(chain(First, Last) :- Body)], File),
    gnd_analyse_file(File, analysis(_, Preds, Diags, _)),
    assertion(Diags == []),
    Preds = [pred(chain/2, 2, F, closed)],
    bdd_table(F, 2, T), formula_table(and([a(1), a(2)]), 2, Want),
    assertion(T == Want).

% Facts that differ only in their constants are compiled once; the shapes still count.
test(fact_table_shapes) :-
    numlist(1, 1000, Ns),
    findall(q(N, a), member(N, Ns), Facts),
    append(Facts, [q(X, X), q(f(_), c)], Clauses),
    with_program(Clauses, File),
    gnd_analyse_file(File, analysis(_, [pred(q/2, 2, F, closed)], [], stats(_, _, 1002, _))),
    bdd_table(F, 2, T), formula_table(imp(a(1), a(2)), 2, Want),
    assertion(T == Want).

% 130 variables alive at once do not fit: the clause is reported and gives no
% information.
test(too_many_live_variables) :-
    length(Vs, 130),
    T =.. [f|Vs],
    maplist([V, atom(V)]>>true, Vs, Gs),
    list_to_conj([X = T|Gs], Body),
    with_program([(wide(X) :- Body)], File),
    gnd_analyse_file(File, analysis(_, Preds, Diags, _)),
    assertion(Preds == [pred(wide/1, 1, 1, closed)]),
    Diags = [diag(_, 1, Msg)],
    assertion(sub_atom(Msg, _, _, _, 'more than 128')).

% A call's argument that is a variable takes no number of its own; any other argument
% takes a temporary among the top numbers. So 127 variable arguments fit anywhere, 127
% constant arguments fit beside one live variable but not two, and a predicate of arity
% 128 cannot be a function here and gives no information.
test(widest_predicates) :-
    length(A127, 127), P127 =.. [p127|A127],
    A127 = [Z|_],
    length(Consts, 127), maplist(=(a), Consts), C127 =.. [p127|Consts],
    length(A128, 128), P128 =.. [p128|A128],
    with_program([ P127,
                   (q(Z) :- atom(Z), P127),
                   (g1(Z) :- C127, atom(Z)),
                   (g2(Z, W) :- C127, atom(Z), atom(W)),
                   P128,
                   (r :- P128) ], File),
    gnd_analyse_file(File, analysis(_, Preds, Diags, _)),
    Preds = [pred(p127/127, 127, 1, closed), pred(q/1, 1, Q, closed), pred(g1/1, 1, G1, closed),
             pred(g2/2, 2, 1, closed), pred(p128/128, 128, 1, too_wide), pred(r/0, 0, 1, closed)],
    bdd_table(Q, 1, TQ), bdd_table(G1, 1, TG1),
    assertion(TQ-TG1 == [1]-[1]),
    Diags = [diag(_, _, M1), diag(_, _, M2)],
    assertion(sub_atom(M1, _, _, _, 'g2/2: clause needs 129 BDD variables')),
    assertion(sub_atom(M2, _, _, _, 'p128/128: arity above 127')).

:- end_tests(groundness_known).

chain_goals([_], []) :- !.
chain_goals([V0, V|Vs], [(V is V0 + 1)|Gs]) :- chain_goals([V|Vs], Gs).

list_to_conj([G], G) :- !.
list_to_conj([G|Gs], (G, B)) :- list_to_conj(Gs, B).

with_program(Clauses, File) :-
    tmp_file_stream(text, File, S),
    forall(member(C, Clauses), portray_clause(S, C)),
    close(S).
