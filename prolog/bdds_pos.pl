:- module(bdds_pos,
          [ pos_session/1,
            pos_reset/0,
            pos_top/1,
            pos_bottom/1,
            pos_ground/3,
            pos_iff/4,
            pos_implies/4,
            pos_equiv/4,
            pos_mgu/3,
            pos_unify/5,
            pos_meet/3,
            pos_join/3,
            pos_meet_list/2,
            pos_join_list/2,
            pos_project/3,
            pos_project_below/3,
            pos_forget/3,
            pos_call/4,
            pos_call_site/2,
            pos_apply/4,
            pos_call_pattern/3,
            pos_entailed/3,
            pos_ground_vars/2,
            pos_support/2,
            pos_equal/2,
            pos_leq/2,
            pos_paths/2,
            pos_print/1
          ]).
:- use_module(library(bdds)).
:- use_module(library(lists)).
:- use_module(library(apply)).

% The variables are 0..Top, Top one below bdd_maximum/1. Where the binding is loaded, the
% checks below are compiled with the number as a constant; where it is not, they call
% bdd_maximum/1, which then says what to build.
goal_expansion(top_variable(Top), Top = T) :-
    catch(bdd_maximum(N), _, fail),
    T is N - 1.
goal_expansion(variable_number(V), (integer(V), V >= 0, V =< T)) :-
    catch(bdd_maximum(N), _, fail),
    T is N - 1.

top_variable(Top) :-
    bdd_maximum(N),
    Top is N - 1.

variable_number(V) :-
    integer(V),
    top_variable(Top),
    V >= 0, V =< Top.
% No library(yall) here: loading it changes how every module compiled later reads its
% lambdas (free variables become local), which a library must not do to its users.

/** <module> The Pos groundness domain over library(bdds)

Pos is the domain of positive Boolean functions for groundness analysis: a
function over numbered program variables whose models are the groundness
patterns that may hold, variable I true meaning "the variable numbered I is
ground". This module gives an analyser the operations it builds its abstract
semantics from: abstract unification as bi-implications, the application of a
callee's success function at a call, projection onto the live variables, meet,
join (the least upper bound) and the fixpoint test. Every operation is made of
library(bdds)'s predicates; nothing else is kept.

**Functions.** A Pos function is a library(bdds) reference, an integer over
the variables 0..127: equal functions are equal integers, so the fixpoint test
is `==` (pos_equal/2). A function stays valid until the next bdd_start/0, which
pos_reset/0 calls. pos_bottom/1 (false) says that no success is possible and
pos_top/1 (true) that nothing is known.

**Numbering.** The module only sees numbers; choosing them is the analyser's.
The convention that pos_call/4 and pos_project_below/3 rely on:

  - The success function of a predicate of arity N is over the variables
    0..N-1: variable I stands for argument I+1.
  - A clause of that predicate gives head argument I the number I and its own
    variables the numbers from N up. A number may be reused once its variable
    is dead and quantified away (pos_forget/3).
  - A call needs, besides the numbers of the variables in its arguments, one
    temporary for every argument that is not a single variable. pos_call/4
    takes them from the top numbers that the arguments do not name, and
    quantifies them away again, so the caller's other variables stay as they
    are. A call that needs more than 128 numbers at once is refused.

A goal-dependent (top-down) analyser also needs the way into a call:
pos_call_pattern/3 gives the groundness of a call's arguments that the
caller's function allows, over the callee's 0..N-1, as the callee's call
pattern; pos_call/4 brings the callee's success back.

An analyser that evaluates a clause many times does the syntactic work once:
pos_mgu/3 for its unifications (then pos_iff/4 at each round, where
pos_unify/5 would unify again) and pos_call_site/2 for its calls (then
pos_apply/4, where pos_call/4 would prepare the call again).

**Errors.** A variable number that is not an integer 0..127 raises
`error(domain_error(bdd_variable, V), context(Pred, _))`, a non-integer
`type_error(integer, V)`, an unbound one `instantiation_error`, a list that is
not a proper list `type_error(list, L)`. A call that exceeds the 128 variables
raises `error(representation_error(pos_variables), context(pos_call/4, Msg))`.
An integer that is no live reference is refused by library(bdds) itself with
`domain_error(bdd, F)`.

**Worked example: append/3.** The success function is the least fixpoint of
one step over the two clauses, starting from bottom:

    :- use_module(library(bdds_pos)).

    % append([], L, L).
    % append([H|T], L, [H|R]) :- append(T, L, R).
    append_step(App, Next) :-
        pos_top(Top),
        pos_unify(A0-A1-A2, []-L-L, [A0-0, A1-1, A2-2, L-3], Top, C1),
        pos_project_below(3, C1, S1),
        pos_unify(B0-B1-B2, [H|T]-L2-[H|R],
                  [B0-0, B1-1, B2-2, H-3, T-4, L2-5, R-6], Top, C2),
        pos_call(App, [[4], [5], [6]], C2, C3),
        pos_project_below(3, C3, S2),
        pos_join_list([App, S1, S2], Next).

    fixpoint(Step, F0, F) :-
        call(Step, F0, F1),
        (   pos_equal(F1, F0) -> F = F0 ; fixpoint(Step, F1, F) ).

    ?- pos_bottom(B), fixpoint(append_step, B, App),
       pos_iff(2, [0, 1], 1, Z_iff_X_and_Y), pos_equal(App, Z_iff_X_and_Y),
       pos_paths(App, Paths).
    Paths = [[0-1, 1-1, 2-1], [0-1, 1-0, 2-0], [0-0, 2-0]].

The third argument is ground on success exactly when the first two are. The
first round gives only the first clause's `0 /\ (1 <-> 2)`, the second adds
the recursive clause, the third changes nothing.

@license BSD-2-Clause (the file LICENSE of bdds)
*/

% The keys pos_mgu/3 and pos_unify/5 hang on their copies: merging two of them
% keeps one key, which is all the classes need.
attr_unify_hook(_, _).

%!  pos_session(+Goal) is semidet.
%
%   Runs once(Goal), a whole analysis, as one session of the store
%   (bdds_session/1): it starts on an empty store, its functions stay valid
%   until it ends, and other threads' sessions wait for it instead of
%   breaking it; the session ends however Goal ends. Several threads may
%   each run analyses this way at once: they take turns, one session at a
%   time. Inside a session pos_reset/0 empties the store of the session's
%   own functions only; a session inside a session only runs its goal.
:- meta_predicate pos_session(0).
pos_session(Goal) :-
    bdds_session(Goal).

%!  pos_reset is det.
%
%   Empty the store (bdd_start/0). Every function made before becomes invalid.
%   Other threads that use the store should run in sessions (pos_session/1).
pos_reset :-
    bdd_start.

%!  pos_top(-F) is det.
%
%   F is true: no groundness information.
pos_top(F) :-
    bdd_true(F).

%!  pos_bottom(-F) is det.
%
%   F is false: no success.
pos_bottom(F) :-
    bdd_false(F).

%!  pos_ground(+Vs, +F0, -F) is det.
%
%   F = F0 /\ every variable of Vs (the variables of a ground term).
%
%   @error see the module comment for bad variable numbers.
pos_ground(Vs, F0, F) :-
    check_vars(Vs, pos_ground/3),
    bdd_and_list(Vs, G),
    bdd_and(F0, G, F).

%!  pos_iff(+X, +Vs, +F0, -F) is det.
%
%   F = F0 /\ (X <-> /\ Vs): the abstraction of `X = T` where Vs are the
%   variables of T, e.g. `X = f(Y, Z)` is pos_iff(X, [Y, Z], F0, F).
%   With Vs = [] X becomes ground. With X among Vs this is the Boolean
%   X <-> X /\ Rest, that is X -> Rest; for the equation `X = f(X, Y)` take
%   pos_unify/5 or pos_mgu/3, whose rational-tree reading gives X <-> Y.
pos_iff(X, Vs, F0, F) :-
    check_var(pos_iff/4, X),
    check_vars(Vs, pos_iff/4),
    iff(X, Vs, G),
    bdd_and(F0, G, F).

% bdd_iff/3 leaves X out of Vs, but X <-> X /\ R is X -> R.
iff(X, Vs, G) :-
    (   memberchk(X, Vs)
    ->  exclude(==(X), Vs, Rest),
        bdd_variable(X, XF),
        bdd_and_list(Rest, R),
        bdd_implies(XF, R, G)
    ;   bdd_iff(X, Vs, G)
    ).

%!  pos_implies(+Vs1, +Vs2, +F0, -F) is det.
%
%   F = F0 /\ (/\ Vs1 -> /\ Vs2).
pos_implies(Vs1, Vs2, F0, F) :-
    check_vars(Vs1, pos_implies/4),
    check_vars(Vs2, pos_implies/4),
    bdd_and_list(Vs1, A),
    bdd_and_list(Vs2, B),
    bdd_implies(A, B, G),
    bdd_and(F0, G, F).

%!  pos_equiv(+Vs1, +Vs2, +F0, -F) is det.
%
%   F = F0 /\ (/\ Vs1 <-> /\ Vs2): the abstraction of `T1 == T2` or
%   `T1 =.. T2`, two terms that are ground together.
pos_equiv(Vs1, Vs2, F0, F) :-
    check_vars(Vs1, pos_equiv/4),
    check_vars(Vs2, pos_equiv/4),
    (   Vs1 = [X]
    ->  iff(X, Vs2, G)
    ;   Vs2 = [Y]
    ->  iff(Y, Vs1, G)
    ;   bdd_and_list(Vs1, A),
        bdd_and_list(Vs2, B),
        bdd_implies(A, B, G1),
        bdd_implies(B, A, G2),
        bdd_and(G1, G2, G)
    ),
    bdd_and(F0, G, F).

%!  pos_mgu(+T1, +T2, -Bindings) is semidet.
%
%   The unification T1 = T2 as bi-implications over Prolog variables: Bindings
%   is a list of V-Ws, one for each variable V of T1 and T2 that the most
%   general unifier binds (in the order of term_variables/2), V being ground
%   exactly when all of Ws are. Fails when T1 and T2 do not unify. Unification
%   is Prolog's, without the occurs check: `X = f(X)` makes X a ground cyclic
%   term (Bindings = [X-[]]). The first variable of an aliased class stands
%   for it (`X = Y` gives [Y-[X]]), and each Ws is in standard order. T1 and
%   T2 are not changed, and attributes (constraints) of their variables are
%   ignored. Uses no BDD.
pos_mgu(T1, T2, Bindings) :-
    term_variables(T1-T2, Vs),
    mgu_classes(Vs, Vs, T1, T2, Pairs),
    exclude(same_key, Pairs, Bindings).

same_key(V-[W]) :- V == W.

%!  pos_unify(+T1, +T2, +Numbering, +F0, -F) is det.
%
%   F = F0 /\ the abstraction of T1 = T2 (see pos_mgu/3), over the numbers
%   that Numbering, a list of Var-N pairs, gives the variables of T1 and T2;
%   F is bottom when T1 and T2 do not unify. A variable numbered twice ties
%   its two numbers together. A variable of T1 or T2 must be numbered, even
%   if it occurs only once (no number is spare for a hidden one). Head
%   unification of argument I with term T is pos_unify(A, T, [A-I|...], F0, F).
%
%   @error existence_error(variable_number, V) for a variable of T1 or T2
%   that Numbering does not number; domain_error(variable_number_pair, P)
%   for an element of Numbering that is not Var-N.
pos_unify(T1, T2, Numbering, F0, F) :-
    check_numbering(Numbering, Vars, Nums),
    (   mgu_classes(Vars, Nums, T1, T2, Pairs)
    ->  foldl(bind, Pairs, F0, F)
    ;   bdd_false(F)
    ).

bind(N-[N1], F, F) :- N == N1, !.
bind(N-Ns, F0, F) :- iff(N, Ns, G), bdd_and(F0, G, F).

check_numbering(Numbering, Vars, Nums) :-
    check_list(Numbering, pos_unify/5),
    maplist(numbered_pair, Numbering, Vars, Nums).

numbered_pair(P, V, N) :-
    (   nonvar(P), P = V-N, var(V)
    ->  check_var(pos_unify/5, N)
    ;   pos_error(domain_error(variable_number_pair, P), pos_unify/5)
    ).

% mgu_classes(+Vars, +Keys, +T1, +T2, -Pairs) is semidet: unify copies of T1 and T2 whose
% variables Vars carry Keys; Pairs has Key-Keys for each of Vars, the keys of the
% variables of its binding. A variable of T1 or T2 outside Vars has no key.
mgu_classes(Vars, Keys, T1, T2, Pairs) :-
    copy_term_nat(Vars-T1-T2, Cs-A-B),
    maplist(put_key, Cs, Keys),
    term_variables(A-B, CVs),
    (   nth1(I, CVs, CV), \+ get_attr(CV, bdds_pos, _)
    ->  term_variables(T1-T2, OVs),             % the copy keeps the variables' order
        nth1(I, OVs, Orig),
        pos_error(existence_error(variable_number, Orig), pos_unify/5)
    ;   true
    ),
    A = B,
    reverse(Cs, RCs), reverse(Keys, RKeys),
    foldl(representative, RCs, RKeys, 0, _),
    maplist(class_pair, Cs, Keys, Pairs).

% Put last-to-first, so that the first variable of a class in Vars stands for it.
representative(C, K, S, S) :-
    ( var(C) -> put_attr(C, bdds_pos, K) ; true ).

put_key(C, K) :- put_attr(C, bdds_pos, K).

key_of(C, K) :- get_attr(C, bdds_pos, K).

class_pair(C, K, K-Ks) :-
    term_variables(C, Ws),
    maplist(key_of, Ws, Ks0),
    sort(Ks0, Ks).

%!  pos_meet(+F, +G, -R) is det.
%
%   R = F /\ G (the greatest lower bound).
pos_meet(F, G, R) :-
    bdd_and(F, G, R).

%!  pos_join(+F, +G, -R) is det.
%
%   R = F \/ G (the least upper bound: the clauses of one predicate, the
%   branches of a disjunction, an iteration of the fixpoint).
pos_join(F, G, R) :-
    bdd_or(F, G, R).

%!  pos_meet_list(+Fs, -R) is det.
%
%   R is the conjunction of the functions Fs (top for []).
pos_meet_list(Fs, R) :-
    bdd_true(T),
    fold_functions(Fs, pos_meet_list/2, meet_into, T, R).

meet_into(F, R0, R) :- bdd_and(R0, F, R).
join_into(F, R0, R) :- bdd_or(R0, F, R).

fold_functions(Fs, Ctx, Step, R0, R) :-
    check_list(Fs, Ctx),
    foldl(Step, Fs, R0, R).

%!  pos_join_list(+Fs, -R) is det.
%
%   R is the disjunction of the functions Fs (bottom for []).
pos_join_list(Fs, R) :-
    bdd_false(B),
    fold_functions(Fs, pos_join_list/2, join_into, B, R).

%!  pos_project(+Live, +F, -R) is det.
%
%   R is F with every variable not in Live existentially quantified away.
pos_project(Live, F, R) :-
    check_vars(Live, pos_project/3),
    bdd_proj_onto_exists(F, Live, R).

%!  pos_project_below(+N, +F, -R) is det.
%
%   R is F with every variable from N up quantified away: a clause's function
%   projected onto the head of an N-ary predicate. N is 0..128.
pos_project_below(N, F, R) :-
    top_variable(Top),
    (   var(N)
    ->  pos_error(instantiation_error, pos_project_below/3)
    ;   \+ integer(N)
    ->  pos_error(type_error(integer, N), pos_project_below/3)
    ;   ( N < 0 ; N > Top + 1 )
    ->  Count is Top + 1,
        pos_error(domain_error(between(0, Count), N), pos_project_below/3)
    ;   true
    ),
    T is N - 1,
    bdd_restrict(T, F, R).

%!  pos_forget(+Dead, +F, -R) is det.
%
%   R is F with the variables Dead quantified away, so that their numbers
%   can be given to other variables.
pos_forget(Dead, F, R) :-
    check_vars(Dead, pos_forget/3),
    foldl(bdd_restrict_var, Dead, F, R).

%!  pos_call(+Callee, +Args, +F0, -F) is det.
%
%   F = F0 /\ Callee applied at a call: Callee is a success function over
%   the variables 0..N-1 (variables of Callee from N up are quantified away)
%   and Args describes the call's N arguments in the caller's numbers, each
%   either
%
%     - a list Vs: the argument is ground exactly when all of Vs are; [] for
%       a ground argument, [X] for the variable X;
%     - fresh(Vs): the argument holds, beside Vs, a variable met nowhere else
%       (which gets no number): ground only if all of Vs are.
%
%   An argument [X] renames the callee's variable onto X; each other one
%   takes a temporary from the highest numbers that Args does not name, bound
%   to the argument's variables and quantified away again. F0 is not looked
%   at: it may use any number. The same as pos_call_site/2 then pos_apply/4.
%
%   @error representation_error(pos_variables) when N > 127 or the call needs
%   more than 128 variables at once (those of Args and the temporaries).
%   @error domain_error(pos_argument, A) for an argument of another form.
pos_call(Callee, Args, F0, F) :-
    call_site(Args, pos_call/4, Site),
    apply_site(Site, Callee, F0, F).

%!  pos_call_site(+Args, -Site) is det.
%
%   Site is the work of pos_call/4 that does not depend on the callee's
%   function: the renaming, the temporaries and how they are quantified away.
%   An analyser computes it once for each call of a clause and applies it
%   with pos_apply/4 at every round of the fixpoint. Site holds no function,
%   so it stays valid across pos_reset/0. Args and the errors are those of
%   pos_call/4.
pos_call_site(Args, Site) :-
    call_site(Args, pos_call_site/2, Site).

%!  pos_apply(+Site, +Callee, +F0, -F) is det.
%
%   F = F0 /\ Callee applied at the call that Site (from pos_call_site/2)
%   describes; the same as pos_call/4 with that call's arguments.
%
%   @error domain_error(pos_call_site, Site) when Site is not a call site.
pos_apply(Site, Callee, F0, F) :-
    (   nonvar(Site), Site = site(_, _, _, _)
    ->  apply_site(Site, Callee, F0, F)
    ;   pos_error(domain_error(pos_call_site, Site), pos_apply/4)
    ).

% site(N, Map, Links, Quant): Map the term map for bdd_rename/3 of the callee shifted up
% by one, Links the temporaries' T-Desc, Quant how the temporaries go: none, below(T)
% (bdd_restrict/3) or vars(Temps).
call_site(Args, Ctx, site(N, Map, Links, Quant)) :-
    check_list(Args, Ctx),
    length(Args, N),
    maplist(argument(Ctx), Args, Descs),
    check_arity(N, Ctx),
    foldl(named, Descs, [], Named0),
    sort(Named0, Named),
    include(needs_temporary, Descs, Temped),
    length(Temped, K),
    length(Named, NN),
    Needed is NN + K,
    top_variable(Top),
    (   Needed > Top + 1
    ->  format(atom(Msg), 'the call needs ~d variables at once', [Needed]),
        pos_error(representation_error(pos_variables), Ctx, Msg)
    ;   true
    ),
    free_numbers(Top, K, Named, Temps),
    foldl(target, Descs, Targets, Temps-[], []-RevLinks),
    reverse(RevLinks, Links),
    Map =.. [m|Targets],
    (   Temps == []
    ->  Quant = none
    ;   Named == []
    ->  Quant = below(-1)
    ;   last(Named, Top), min_list(Temps, Low), Low > Top
    ->  Quant = below(Top)
    ;   Quant = vars(Temps)
    ).

named(D, Vs0, Vs) :- arg(1, D, As), append(As, Vs0, Vs).

argument(Ctx, A, D) :-
    (   var(A)
    ->  pos_error(instantiation_error, Ctx)
    ;   A = fresh(Vs)
    ->  check_vars(Vs, Ctx), D = fresh(Vs)
    ;   A = [_|_]
    ->  check_vars(A, Ctx), D = exact(A)           % a partial or cyclic list raises
    ;   A == []
    ->  D = exact([])
    ;   pos_error(domain_error(pos_argument, A), Ctx)
    ).

apply_site(site(N, Map, Links, Quant), Callee, F0, F) :-
    (   Callee == 0
    ->  bdd_false(F)
    ;   ( Callee == 1 ; N =:= 0 )
    ->  F = F0
    ;   Max is N - 1,
        bdd_rename_apart(Callee, Max, 1, Shifted),  % a term map has no entry for variable 0
        bdd_rename(Shifted, Map, Renamed),
        foldl(link, Links, Renamed, Linked),
        quantify(Quant, Linked, G),
        bdd_and(F0, G, F)
    ).

quantify(none, G, G).
quantify(below(T), G0, G) :- bdd_restrict(T, G0, G).
quantify(vars(Vs), G0, G) :- foldl(bdd_restrict_var, Vs, G0, G).

needs_temporary(exact([_])) :- !, fail.
needs_temporary(exact(_)).
needs_temporary(fresh([_|_])).

% free_numbers(+From, +K, +Named, -Ns): the K highest numbers from From down not in Named.
free_numbers(_, 0, _, []) :- !.
free_numbers(V, K, Named, Ns) :-
    (   memberchk(V, Named)
    ->  Ns = Ns1, K1 = K
    ;   Ns = [V|Ns1], K1 is K - 1
    ),
    V1 is V - 1,
    free_numbers(V1, K1, Named, Ns1).

target(exact([X]), X, S, S) :- !.
target(fresh([]), -1, S, S) :- !.
target(D, T, [T|Ts]-L, Ts-[T-D|L]).

link(T-D, F0, F) :-
    link_function(D, T, G),
    bdd_and(F0, G, F).

link_function(exact(Vs), T, G) :-
    bdd_iff(T, Vs, G).                            % T is not among Vs
link_function(fresh(Vs), T, G) :-
    bdd_variable(T, X), bdd_and_list(Vs, A), bdd_implies(X, A, G).

%!  pos_call_pattern(+Args, +F, -Pattern) is det.
%
%   Pattern is the groundness of a call's arguments that F allows, over the
%   callee's variables 0..N-1: the call pattern under which a goal-dependent
%   analyser analyses the callee. Args describes the N arguments as for
%   pos_call/4. Each argument gets a temporary above every number that F and
%   Args use, or, when those do not leave room, among the numbers that
%   neither uses; the temporaries are then renamed onto 0..N-1.
%
%   @error representation_error(pos_variables) when N > 127 or F, Args and
%   the N temporaries need more than 128 variables.
pos_call_pattern(Args, F, Pattern) :-
    check_list(Args, pos_call_pattern/3),
    length(Args, N),
    maplist(argument(pos_call_pattern/3), Args, Descs),
    check_arity(N, pos_call_pattern/3),
    (   F == 0
    ->  Pattern = 0
    ;   N =:= 0
    ->  bdd_true(Pattern)
    ;   foldl(named, Descs, [], Named0),
        sort(Named0, Named),
        pattern_temporaries(F, Named, N, Temps),
        foldl(pattern_link, Descs, Temps, F, Linked),
        bdd_proj_onto_exists(Linked, Temps, Projected),
        max_list(Temps, Max),
        length(Slots, Max),
        fill_map(Temps, 0, Slots),
        Map =.. [m|Slots],
        bdd_rename(Projected, Map, Pattern)
    ).

% N numbers for the arguments, all above 0 (a term map has no entry for variable 0):
% above the highest variable of F and Named when they fit, otherwise the highest that
% neither uses.
pattern_temporaries(F, Named, N, Temps) :-
    highest_var(F, HF),
    ( Named == [] -> HN = -1 ; last(Named, HN) ),
    High is max(max(HF, HN), 0),
    top_variable(Top),
    (   High + N =< Top
    ->  From is High + 1, To is High + N,
        numlist(From, To, Temps)
    ;   pos_support(F, Sup),
        ord_union(Sup, Named, Used),
        length(Used, NU),
        (   NU + N > Top                            % 0 is never a temporary
        ->  Needed is NU + N,
            format(atom(Msg), 'the call pattern needs ~d variables at once', [Needed]),
            pos_error(representation_error(pos_variables), pos_call_pattern/3, Msg)
        ;   true
        ),
        free_numbers(Top, N, [0|Used], Temps)
    ).

% The highest variable of F, -1 for a terminal: the least T that bdd_restrict/3 leaves F
% unchanged for.
highest_var(F, H) :-
    (   ( F == 0 ; F == 1 ) -> H = -1 ; top_variable(Top), highest_var(F, -1, Top, H) ).

highest_var(F, Lo, Hi, H) :-                    % F changes at Lo and not at Hi
    (   Hi - Lo =:= 1
    ->  H = Hi
    ;   Mid is (Lo + Hi) // 2,
        bdd_restrict(Mid, F, R),
        (   R == F -> highest_var(F, Lo, Mid, H) ; highest_var(F, Mid, Hi, H) )
    ).

pattern_link(exact(Vs), T, F0, F) :-
    bdd_iff(T, Vs, G), bdd_and(F0, G, F).       % T is not among Vs
pattern_link(fresh(Vs), T, F0, F) :-
    link_function(fresh(Vs), T, G), bdd_and(F0, G, F).

% The map's slot J (variable J) holds the position of J among the temporaries, or -1.
fill_map([], _, Slots) :-
    maplist(unused_slot, Slots).
fill_map([T|Ts], I, Slots) :-
    nth1(T, Slots, I),
    I1 is I + 1,
    fill_map(Ts, I1, Slots).

unused_slot(S) :- ( var(S) -> S = -1 ; true ).

%!  pos_entailed(+F, +Vs, -Ground) is det.
%
%   Ground is the list of the variables of Vs (in their order) that F makes
%   ground; all of them when F is bottom.
pos_entailed(F, Vs, Ground) :-
    check_vars(Vs, pos_entailed/3),
    (   F == 0
    ->  Ground = Vs
    ;   include(entailed(F), Vs, Ground)
    ).

entailed(F, V) :- bdd_entailed(F, V, 1).

%!  pos_ground_vars(+F, -Ground) is det.
%
%   Ground is the ascending list of the variables 0..127 that F makes ground
%   (the definitely ground variables); all 128 when F is bottom.
pos_ground_vars(F, Ground) :-
    top_variable(Top), numlist(0, Top, All),
    pos_entailed(F, All, Ground).

%!  pos_support(+F, -Vs) is det.
%
%   Vs is the ascending list of the variables that F depends on.
pos_support(F, Vs) :-
    (   ( F == 0 ; F == 1 )
    ->  Vs = []
    ;   top_variable(Top), numlist(0, Top, All),
        include(depends(F), All, Vs)
    ).

depends(F, V) :- bdd_restrict_var(V, F, R), R \== F.

%!  pos_equal(+F, +G) is semidet.
%
%   F and G are the same function: the fixpoint test. The store is canonical,
%   so this compares the two integers.
pos_equal(F, G) :-
    F == G.

%!  pos_leq(+F, +G) is semidet.
%
%   F entails G: F is below G in the Pos lattice.
pos_leq(F, G) :-
    bdd_implies(F, G, R),
    R == 1.

%!  pos_paths(+F, -Paths) is det.
%
%   Paths are F's paths to true in its decision diagram, as the text of
%   bdd_print/1 shows them: each a list of V-1 (V ground) and V-0 (V not
%   ground) in ascending V; the variables a path does not name may take
%   either value. [] for bottom, [[]] for top. The list can be as long as
%   the number of paths, exponential in the worst case.
pos_paths(F, Paths) :-
    pos_support(F, Vs),
    paths(F, Vs, Paths, []).

paths(0, _, Ps, Ps) :- !.
paths(1, _, [[]|Ps], Ps) :- !.
paths(F, Vs, Ps0, Ps) :-
    top_var(Vs, F, V, Rest),
    bdd_variable(V, X),
    bdd_implies(X, 0, NotX),
    bdd_and(F, X, F1a), bdd_restrict_var(V, F1a, F1),
    bdd_and(F, NotX, F0a), bdd_restrict_var(V, F0a, F0),
    paths(F1, Rest, P1, []),
    paths(F0, Rest, P0, []),
    prefix_all(P1, V-1, Ps0, Mid),
    prefix_all(P0, V-0, Mid, Ps).

top_var([V|Vs], F, Top, Rest) :-
    (   depends(F, V) -> Top = V, Rest = Vs ; top_var(Vs, F, Top, Rest) ).

prefix_all([], _, Ps, Ps).
prefix_all([P|Qs], L, [[L|P]|Ps0], Ps) :- prefix_all(Qs, L, Ps0, Ps).

%!  pos_print(+F) is det.
%
%   Print F's paths to true on current_output with bdd_print/1: one line
%   for each path, `(0 ~3 5)` for 0 and 5 ground and 3 not, in the order of
%   pos_paths/2; TRUE for top, FALSE for bottom (no newline).
pos_print(F) :-
    bdd_print(F).

% ---------------------------------------------------------------------------------------
% Argument checks, so that an error names the predicate of this module that was called.

check_list(L, Ctx) :-
    (   is_list(L)
    ->  true
    ;   list_tail(L, L, Tail), var(Tail)
    ->  pos_error(instantiation_error, Ctx)
    ;   pos_error(type_error(list, L), Ctx)
    ).

% The end of a list that is not proper: unbound for a partial list, else the first tail
% that is no list cell, or [] for a cyclic list (the slow walker meets the fast one).
list_tail(Slow, Fast, Tail) :-
    (   nonvar(Fast), Fast = [_|F1]
    ->  (   nonvar(F1), F1 = [_|F2]
        ->  Slow = [_|S1],
            (   same_term(S1, F2) -> Tail = [] ; list_tail(S1, F2, Tail) )
        ;   Tail = F1
        )
    ;   Tail = Fast
    ).

check_vars(Vs, Ctx) :-
    check_list(Vs, Ctx),
    (   variables(Vs) -> true ; maplist(check_var(Ctx), Vs) ).

variables([]).
variables([V|Vs]) :- variable_number(V), variables(Vs).

check_var(_, V) :-
    variable_number(V), !.
check_var(Ctx, V) :-
    (   var(V)
    ->  pos_error(instantiation_error, Ctx)
    ;   \+ integer(V)
    ->  pos_error(type_error(integer, V), Ctx)
    ;   pos_error(domain_error(bdd_variable, V), Ctx)
    ).

% A call's arity: each argument takes a number of its own beside the callee's.
check_arity(N, Ctx) :-
    top_variable(Top),
    (   N > Top
    ->  format(atom(Msg), 'arity ~d above ~d', [N, Top]),
        pos_error(representation_error(pos_variables), Ctx, Msg)
    ;   true
    ).

pos_error(Formal, Ctx) :-
    throw(error(Formal, context(Ctx, _))).
pos_error(Formal, Ctx, Message) :-
    throw(error(Formal, context(Ctx, Message))).
