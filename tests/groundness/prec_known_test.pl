% Known answers for the meta-calls of programs/prec_meta.pl (yall lambdas, the
% all-solutions predicates, include/exclude/partition/convlist), worked out by hand: the
% groundness function over the arguments a(1), a(2), ... (compared as truth tables) and
% the sharing groups. A Pos function must hold at every success and under every later
% instantiation, so findall/3 and copy_term/2 ground their copies only when the original
% is ground at the call: all/2 is TRUE, not 1 <-> 2 (later/1 shows why: R = [_]).

:- module(prec_known_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(util).

% pos(Key, Function, Exact): Exact is the exact function when the analysis is weaker.
pos(sum/2, and([a(1), a(2)]), same).
pos(scale/3, and([a(2), a(3)]), same).           % K is copied, and free when L1 = []
pos(fill/2, imp(a(1), a(2)), same).              % {K}/: K is the lambda's own
pos(copies/2, true, same).                       % elements are copies of K, or new
pos(keyed/3, imp(a(3), a(2)), same).
pos(twice/2, iff(a(1), a(2)), same).
pos(extra/2, and([a(1), a(2)]), same).           % the extra argument goes to the body
pos(all/2, true, same).
pos(later/1, true, same).
pos(keys/1, a(1), same).                         % L is ground when findall/3 runs
pos(bag/2, imp(a(1), a(2)), iff(a(1), a(2))).    % the list holds L's variables only
pos(set/2, imp(a(1), a(2)), iff(a(1), a(2))).
pos(count/2, a(2), same).
pos(biggest/2, true, same).                      % no solution keeps a bound M
pos(atoms/2, a(2), same).
pos(others/2, iff(a(1), a(2)), same).            % every non-ground element is kept
pos(split/3, and([a(2), iff(a(1), a(3))]), same).
pos(lengths/2, a(2), same).
pos(fixed/2, a(2), same).
pos(peak/2, a(2), and([a(1), a(2)])).            % with M0 unbound no solution fails
pos(branch/1, a(1), same).                       % L is bound before, in the same branch
pos(tail/3, imp(a(3), a(2)), same).              % T ends R; R's copies need not be ground
pos(pair_copies/4, true, same).
pos(aliased_copies/2, true, same).
pos(inside/3, and([iff(a(1), a(2)), a(3)]), same).  % the goal starts from A = f(B)

% sharing(Key, Groups, Exact)
sharing(sum/2, [], same).
sharing(fill/2, [[1], [1,2]], same).
sharing(copies/2, [[1], [2]], same).
sharing(keyed/3, [[1], [2,3], [3]], same).
sharing(twice/2, [[1,2]], same).
sharing(all/2, [[1], [2]], same).
sharing(keys/1, [], same).
sharing(bag/2, [[1], [1,2], [2]], [[1,2]]).
sharing(others/2, [[1,2]], same).
sharing(split/3, [[1,3]], same).
% The copies of a lambda share as their originals do at the call: pair_copies/4 with
% independent arguments gives independent copies, but called with B and C sharing it gives
% X and Y sharing. A goal-independent result must not count on independent originals.
sharing(aliased_copies/2, [[1], [1,2], [2]], same).
sharing(inside/3, [[1,2]], same).

% A result is read before the next analysis, which may reuse its store.
prec_results(Opts, Preds) :-
    program_file(prec_meta, File),
    once(analyse(File, Opts, Preds)).

:- begin_tests(groundness_precision).

test(pos, [forall(pos(Key, Formula, _)), true(Table == Want)]) :-
    prec_results([imports(true)], Preds),
    memberchk(Key-pred(A, F, _), Preds),
    bdd_table(F, A, Table),
    formula_table(Formula, A, Want).

test(sharing, [forall(sharing(Key, Want, _)), true(Groups == Want)]) :-
    prec_results([imports(true), domain(sharing)], Preds),
    memberchk(Key-pred(A, S, _), Preds),
    sharing_groups(S, A, Groups).

test(every_predicate_expected) :-
    prec_results([imports(true)], Preds),
    pairs_keys(Preds, Keys),
    findall(K, pos(K, _, _), Expected),
    assertion(Keys == Expected).

:- end_tests(groundness_precision).
