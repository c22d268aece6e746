:- module(bdds_sharing,
          [ sh_session/1,
            sh_reset/0,
            sh_bottom/1,
            sh_top/2,
            sh_init/2,
            sh_extend/3,
            sh_from_groups/2,
            sh_amgu/4,
            sh_amgu/5,
            sh_bind_fresh/4,
            sh_share/3,
            sh_share/4,
            sh_amgu_list/3,
            sh_amgu_list/4,
            sh_equations/4,
            sh_unify/5,
            sh_unify/6,
            sh_join/3,
            sh_join_list/2,
            sh_project/3,
            sh_forget/3,
            sh_project_below/3,
            sh_call/4,
            sh_call/5,
            sh_call_pattern/3,
            sh_equal/2,
            sh_leq/2,
            sh_ground/2,
            sh_ground_vars/3,
            sh_independent/3,
            sh_groups/2
          ]).
:- use_module(library(bdds)).
:- use_module(library(bdds_pos), [pos_mgu/3]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(ordsets)).
:- use_module(library(error), [must_be/2]).
:- use_module(library(yall)).

/** <module> The set-sharing domain over library(bdds)

Set-sharing (Jacobs and Langen) describes the aliasing of a clause's
variables: an abstract substitution is a family of *sharing groups*, each a
set of variables that may all reach one run-time variable. A variable in no
group is ground; two variables in no common group are independent. This
module gives an analyser the operations it builds its abstract semantics
from: abstract unification (amgu), projection, join (the union of the
families), the application of a callee's success at a call, a call's
pattern over the callee's arguments, the fixpoint test and the questions an
analyser asks of a result. Every operation is made of library(bdds)'s 22
predicates; nothing else is kept.

**Values.** A sharing value is a library(bdds) reference, an integer, over
the variables 0..127, read *dually*: a satisfying assignment stands for the
group of the variables that it makes *false*. A variable in no group is true
in every model, so the variables of other clauses, the unused numbers and the
ground variables are all alike and the value needs no universe beside it.
Every value but bottom holds the empty group (the model where all 128
variables are true): "every variable ground" is not "no success". Equal
families are equal integers, so the fixpoint test is `==` (sh_equal/2).
Closure under union of groups is closure under intersection of models, which
is bdd_down/2; abstract unification of `X = t`, with K = X /\ (the
conjunction of the variables of t), is

    (D /\ K) \/ (down(D /\ ~K) /\ ~X /\ ~(the conjunction of vars(t)))

the groups that neither contain X nor meet t, and the unions of the others
that contain X and meet t. A value stays valid until the next bdd_start/0,
which sh_reset/0 calls. Only values made by this module are sharing values;
a function that does not test a variable leaves it free to be in any group.

**Numbering.** The module sees numbers only; choosing them is the
analyser's, as for library(bdds_pos): the success of a predicate of arity N
is over the variables 0..N-1 (variable I for argument I+1), and a clause
gives head argument I the number I and its own variables the numbers from N
up. A call takes one temporary for each argument (none when its callee holds
every set of its arguments) from the lowest numbers above 0 that are in no
group of the caller's value and that the arguments do not name, and leaves
them in no group again; low numbers keep the functions
small, since every number above the last one in use is a run of nodes that
each distinct part of the function above it would otherwise repeat. A call
that needs more than 128 numbers at once is refused.

**Groups read back.** sh_groups/2 gives the groups as sorted lists of
variable numbers, without the empty group, in standard order; both bottom
and "all ground" give `[]` (sh_bottom/1 tells them apart).

**Errors.** A variable number that is not an integer 0..127 raises
`error(domain_error(bdd_variable, V), context(Pred, _))`, a non-integer
`type_error(integer, V)`, an unbound one `instantiation_error`, a list that
is not a proper list `type_error(list, L)` (a partial one
`instantiation_error`). A call that needs more than 128 variables raises
`representation_error(sharing_variables)`. An integer that is no live
reference is refused by library(bdds) itself with `domain_error(bdd, F)`.

**Worked example: append/3.** Goal-independent: each clause starts with
its variables as fresh, independent singletons; the success is the least
fixpoint over the two clauses, starting from bottom.

    :- use_module(library(bdds_sharing)).

    % append([], L, L).
    % append([H|T], L, [H|R]) :- append(T, L, R).
    append_step(App, Next) :-
        sh_init([0, 1, 2, 3], E1),
        sh_unify(A0-A1-A2, []-L-L, [A0-0, A1-1, A2-2, L-3], E1, C1),
        sh_project_below(3, C1, S1),
        sh_init([0, 1, 2, 3, 4, 5, 6], E2),
        sh_unify(B0-B1-B2, [H|T]-L2-[H|R],
                 [B0-0, B1-1, B2-2, H-3, T-4, L2-5, R-6], E2, C2),
        sh_call(App, [[4], [5], [6]], C2, C3),
        sh_project_below(3, C3, S2),
        sh_join_list([App, S1, S2], Next).

    fixpoint(Step, S0, S) :-
        call(Step, S0, S1),
        (   sh_equal(S1, S0) -> S = S0 ; fixpoint(Step, S1, S) ).

    ?- sh_bottom(B), fixpoint(append_step, B, App), sh_groups(App, Groups).
    Groups = [[0, 1, 2], [0, 2], [1, 2]].

A variable of the third argument may come from the first list, the second,
or both; the first two share only through the third.
*/

%!  sh_session(+Goal) is semidet.
%
%   Runs once(Goal), a whole analysis, as one session of the store
%   (bdds_session/1, as pos_session/1 does): on an empty store that no other
%   thread's call or session uses until Goal ends; they wait for it.
:- meta_predicate sh_session(0).
sh_session(Goal) :-
    bdds_session(Goal).

%!  sh_reset is det.
%
%   Empty the store (bdd_start/0). Every value made before becomes invalid.
sh_reset :-
    bdd_start.

%!  sh_bottom(-S) is det.
%
%   S is the empty family (false): no success.
sh_bottom(S) :-
    bdd_false(S).

%!  sh_top(+Vars, -S) is det.
%
%   S is the family of every set of the variables Vars: nothing is known of
%   them, and every other variable is ground.
sh_top(Vars, S) :-
    check_vars(Vars, sh_top/2),
    rest_true(Vars, S).

%!  sh_init(+Vars, -S) is det.
%
%   S holds the empty group and one group {V} for each V of Vars: the
%   variables Vars are free and independent (the entry of a clause whose
%   variables are all new), every other variable is ground.
sh_init(Vars, S) :-
    check_vars(Vars, sh_init/2),
    sort(Vars, Vs),
    singletons(Vs, S).

%!  sh_extend(+Vars, +S0, -S) is det.
%
%   S is S0 with a group {V} added for each V of Vars: new variables, free
%   and independent of everything else, such as a clause's own variables
%   beside its call pattern. Vars should be in no group of S0. Bottom stays
%   bottom.
sh_extend(Vars, S0, S) :-
    check_vars(Vars, sh_extend/3),
    (   S0 == 0
    ->  S = 0
    ;   sort(Vars, Vs),
        singletons(Vs, I),
        bdd_or(S0, I, S)
    ).

%!  sh_from_groups(+Groups, -S) is det.
%
%   S is the family of the groups Groups, each a list of variable numbers,
%   and the empty group: a value given as data, such as the success of a
%   builtin over its arguments 0..N-1.
sh_from_groups(Groups, S) :-
    check_list(Groups, sh_from_groups/2),
    maplist(check_group(sh_from_groups/2), Groups),
    all_true(E),
    foldl(add_group, Groups, E, S).

add_group(G, S0, S) :-
    group_model(G, M),
    bdd_or(S0, M, S).

% The model of group G: its variables false, every other one true.
group_model(G, M) :-
    sort(G, Vs),
    rest_true(Vs, C),
    foldl(and_not, Vs, C, M).

and_not(V, F0, F) :-
    bdd_variable(V, X),
    bdd_implies(X, 0, NX),
    bdd_and(F0, NX, F).

%!  sh_amgu(+X, +Ts, +S0, -S) is det.
%
%   S is the abstract unification of `X = t` in S0, Ts being the variables of
%   t: the groups that neither contain X nor meet Ts stay, and every union of
%   a union of groups containing X with a union of groups meeting Ts is
%   added. `X = Y` is sh_amgu(X, [Y], S0, S); with Ts = [] X becomes ground,
%   and with Ts = [X] S is S0.
sh_amgu(X, Ts, S0, S) :-
    check_var(sh_amgu/4, X),
    check_vars(Ts, sh_amgu/4),
    amgu(X, Ts, S0, S).

amgu(X, Ts0, D, R) :-
    sort(Ts0, Ts),                                % a set, however long the list
    (   D == 0
    ->  R = 0
    ;   Ts == [X]
    ->  R = D
    ;   bdd_and_list([X|Ts], K),
        bdd_and(D, K, Irr),
        (   Ts == []
        ->  R = Irr
        ;   bdd_implies(K, 0, NK),
            bdd_and(D, NK, Rel),
            (   Rel == 0
            ->  R = Irr
            ;   bdd_down(Rel, Closed),
                bdd_variable(X, VX),
                bdd_and_list(Ts, VT),
                bdd_or(VX, VT, Either),
                bdd_implies(Either, 0, Both),     % X in the group and some of Ts too
                bdd_and(Closed, Both, New),
                bdd_or(Irr, New, R)
            )
        )
    ).

amgu_pair(X-Ts, S0, S) :- amgu(X, Ts, S0, S).

%!  sh_amgu(+X, +Ts, +Fresh, +S0, -S) is det.
%
%   S is sh_amgu/4's result, given the variables Fresh that are free and
%   unaliased in S0 (each in no group but its own singleton). Those of Ts
%   add to a group of X any set of them, so the closure is taken over the
%   groups of X and of the rest of Ts alone, smaller; S is the same.
sh_amgu(X, Ts0, Fresh0, S0, S) :-
    check_var(sh_amgu/5, X),
    check_vars(Ts0, sh_amgu/5),
    check_vars(Fresh0, sh_amgu/5),
    sort(Ts0, Ts),
    sort(Fresh0, Fresh1),
    ord_intersection(Fresh1, Ts, Fresh2),
    ord_del_element(Fresh2, X, Fresh),
    (   ( Fresh == [] ; S0 == 0 )
    ->  amgu(X, Ts, S0, S)
    ;   amgu_fresh(X, Ts, Fresh, S0, S)
    ).

amgu_fresh(X, Ts, Fresh, D, R) :-
    ord_subtract(Ts, Fresh, Old),
    bdd_and_list([X|Ts], K),
    bdd_and(D, K, Irr),
    bdd_and_list([X|Old], KO),
    bdd_implies(KO, 0, NKO),
    bdd_and(D, NKO, Rel),                         % the groups of X and of Old
    (   Rel == 0
    ->  R = Irr
    ;   bdd_down(Rel, Closed),
        foldl(bdd_restrict_var, Fresh, Closed, Free),
        bdd_variable(X, VX),
        bdd_and_list(Ts, VT),
        bdd_or(VX, VT, Either),
        bdd_implies(Either, 0, Both),
        bdd_and(Free, Both, New),
        bdd_or(Irr, New, R)
    ).

%!  sh_share(+Vs, +S0, -S) is det.
%
%   S is S0 after a goal that may let the variables Vs share with each other
%   in any way: every union of groups that meet Vs is added. That is a call
%   of a predicate of one argument whose success is sh_top/2 of it (nothing
%   known), Vs the variables of the argument, and a call whose callee
%   success holds every set of its arguments.
sh_share(Vs0, S0, S) :-
    check_vars(Vs0, sh_share/3),
    sort(Vs0, Vs),
    share(Vs, S0, S).

%!  sh_share(+Vs, +Fresh, +S0, -S) is det.
%
%   S is sh_share/3's result, given the variables Fresh that are free and
%   unaliased in S0: the closure is taken over the groups of the rest of Vs
%   alone, and any set of Fresh joins its unions; S is the same.
sh_share(Vs0, Fresh0, S0, S) :-
    check_vars(Vs0, sh_share/4),
    check_vars(Fresh0, sh_share/4),
    sort(Vs0, Vs),
    sort(Fresh0, Fresh1),
    ord_intersection(Fresh1, Vs, Fresh),
    (   ( Fresh == [] ; S0 == 0 )
    ->  share(Vs, S0, S)
    ;   share_fresh(Vs, Fresh, S0, S)
    ).

share_fresh(Vs, Fresh, D, R) :-
    ord_subtract(Vs, Fresh, Old),
    bdd_and_list(Vs, K),
    bdd_and(D, K, Irr),
    bdd_and_list(Old, KO),
    bdd_implies(KO, 0, NKO),
    bdd_and(D, NKO, Rel),
    (   Rel == 0
    ->  Free = 0
    ;   bdd_down(Rel, Closed),
        foldl(bdd_restrict_var, Fresh, Closed, Free)
    ),
    rest_true(Fresh, OnlyFresh),                  % a union of no group of Old
    bdd_or(Free, OnlyFresh, Unions),
    bdd_implies(K, 0, NK),
    bdd_and(Unions, NK, New),
    bdd_or(Irr, New, R).

share(Vs, D, R) :-
    (   ( D == 0 ; Vs == [] )
    ->  R = D
    ;   bdd_and_list(Vs, K),
        bdd_implies(K, 0, NK),
        bdd_and(D, NK, Rel),
        (   Rel == 0
        ->  R = D
        ;   bdd_and(D, K, Irr),
            bdd_down(Rel, Closed),
            bdd_and(Closed, NK, New),             % the empty union is no group
            bdd_or(Irr, New, R)
        )
    ).

%!  sh_bind_fresh(+X, +Ts, +S0, -S) is det.
%
%   S is S0 after `X = t`, Ts being the variables of t, for an X that is
%   free and unaliased before it: {X} is the only group of S0 that holds X
%   (its first occurrence, or a head argument at the clause's entry, which
%   sh_init/2 and sh_extend/3 make so). The binding then merges no two
%   run-time variables: the groups that meet Ts take X, the others stay, and
%   {X} goes. That is exact, at most sh_amgu/4's result, and needs no
%   closure: in the dual reading it is D|X=1 /\ (X <-> the conjunction of
%   Ts). With X among Ts it is sh_amgu/4. Given an X that is not fresh, the
%   groups holding X are dropped and the result is unsound.
sh_bind_fresh(X, Ts, S0, S) :-
    check_var(sh_bind_fresh/4, X),
    check_vars(Ts, sh_bind_fresh/4),
    bind_fresh(X, Ts, S0, S).

bind_fresh(X, Ts0, D, R) :-
    sort(Ts0, Ts),
    (   D == 0
    ->  R = 0
    ;   ord_memberchk(X, Ts)
    ->  amgu(X, Ts, D, R)
    ;   bdd_variable(X, VX),
        bdd_and(D, VX, Without),                  % the groups without X
        bdd_restrict_var(X, Without, Free),
        bdd_iff(X, Ts, Link),                     % X false where some of Ts is
        bdd_and(Free, Link, R)
    ).

% One binding X = t of a solved form with the variables still fresh: the fresh route when
% X is (never for one of Ts: X = f(Y) binds Y to a part of X only); a variable an
% equation names is fresh no more.
fresh_pair(X-Ts, Fresh0-S0, Fresh-S) :-
    (   ord_memberchk(X, Fresh0), \+ ord_memberchk(X, Ts)
    ->  bind_fresh(X, Ts, S0, S)
    ;   amgu(X, Ts, S0, S)
    ),
    ord_subtract(Fresh0, Ts, Fresh1),
    ord_del_element(Fresh1, X, Fresh).

%!  sh_amgu_list(+Equations, +S0, -S) is det.
%
%   S is S0 after the abstract unification of each X-Ts of Equations in
%   turn, as sh_amgu/4 does them: the bindings from sh_equations/4.
sh_amgu_list(Eqs, S0, S) :-
    check_list(Eqs, sh_amgu_list/3),
    maplist(check_equation, Eqs),
    foldl(amgu_pair, Eqs, S0, S).

%!  sh_amgu_list(+Equations, +Fresh, +S0, -S) is det.
%
%   As sh_amgu_list/3, given the variables Fresh that are free and unaliased
%   in S0 (each of them is in no group of S0 but its own singleton): a
%   binding X-Ts whose X is of Fresh and named by no earlier equation takes
%   sh_bind_fresh/4's exact route, so the result is at most sh_amgu_list/3's.
sh_amgu_list(Eqs, Fresh0, S0, S) :-
    check_list(Eqs, sh_amgu_list/4),
    maplist(check_equation, Eqs),
    check_vars(Fresh0, sh_amgu_list/4),
    sort(Fresh0, Fresh),
    foldl(fresh_list_pair, Eqs, Fresh-S0, _-S).

fresh_list_pair(X-Ts0, F0-S0, F-S) :-
    sort(Ts0, Ts),
    fresh_pair(X-Ts, F0-S0, F-S).

check_equation(E) :-
    (   nonvar(E), E = X-Ts
    ->  check_var(sh_amgu_list/3, X), check_vars(Ts, sh_amgu_list/3)
    ;   throw(error(domain_error(sharing_equation, E), context(sh_amgu_list/3, _)))
    ).

%!  sh_equations(+T1, +T2, +Numbering, -Equations) is semidet.
%
%   Equations is the most general unifier of T1 = T2 as a list of X-Ts over
%   numbers, for sh_amgu_list/3: one for each variable that the unifier
%   binds, Ts being the (sorted) numbers of the variables of its binding.
%   Numbering, a list of Var-N pairs, numbers the variables of T1 and T2; a
%   variable numbered twice ties its numbers together (X-[Y]). Fails when T1
%   and T2 do not unify. Unification is Prolog's, without the occurs check,
%   as pos_mgu/3 does it: `X = f(X)` makes X ground. Uses no BDD, so an
%   analyser does it once for each unification of a clause.
%
%   @error existence_error(variable_number, V) for a variable of T1 or T2
%   that Numbering does not number; domain_error(variable_number_pair, P)
%   for an element of Numbering that is not Var-N.
sh_equations(T1, T2, Numbering, Eqs) :-
    equations(T1, T2, Numbering, sh_equations/4, Eqs).

equations(T1, T2, Numbering, Ctx, Eqs) :-
    check_list(Numbering, Ctx),
    maplist(numbered_pair(Ctx), Numbering),
    ties(Numbering, Ties),
    term_variables(T1-T2, Vs),
    maplist(number_of(Numbering, Ctx), Vs, _),
    pos_mgu(T1, T2, Bindings),
    maplist(binding(Numbering, Ctx), Bindings, Eqs0),
    append(Ties, Eqs0, Eqs).

numbered_pair(Ctx, P) :-
    (   nonvar(P), P = V-N, var(V)
    ->  check_var(Ctx, N)
    ;   throw(error(domain_error(variable_number_pair, P), context(Ctx, _)))
    ).

% A later number of a variable is unified with its first one.
ties([], []).
ties([V-N|Ps], Ties) :-
    findall(N-[M], ( member(W-M, Ps), W == V, M =\= N ), Here),
    exclude(numbers_var(V), Ps, Rest),
    ties(Rest, Later),
    append(Here, Later, Ties).

numbers_var(V, W-_) :- W == V.

number_of(Numbering, Ctx, V, N) :-
    (   member(W-N0, Numbering), W == V
    ->  N = N0
    ;   throw(error(existence_error(variable_number, V), context(Ctx, _)))
    ).

binding(Numbering, Ctx, V-Ws, X-Ts) :-
    number_of(Numbering, Ctx, V, X),
    maplist(number_of(Numbering, Ctx), Ws, Ts0),
    sort(Ts0, Ts).

%!  sh_unify(+T1, +T2, +Numbering, +S0, -S) is det.
%
%   S is S0 after the abstract unification of T1 = T2 (sh_equations/4 then
%   sh_amgu_list/3); bottom when T1 and T2 do not unify. Head unification of
%   argument I with term T is sh_unify(A, T, [A-I|...], S0, S).
%
%   @error as sh_equations/4.
sh_unify(T1, T2, Numbering, S0, S) :-
    (   equations(T1, T2, Numbering, sh_unify/5, Eqs)
    ->  foldl(amgu_pair, Eqs, S0, S)
    ;   bdd_false(S)
    ).

%!  sh_unify(+T1, +T2, +Numbering, +Fresh, +S0, -S) is det.
%
%   As sh_unify/5, given the variable numbers Fresh that are free and
%   unaliased in S0, as sh_amgu_list/4 takes them: a head's arguments at the
%   clause's entry, a variable at its first occurrence.
%
%   @error as sh_equations/4.
sh_unify(T1, T2, Numbering, Fresh0, S0, S) :-
    check_vars(Fresh0, sh_unify/6),
    (   equations(T1, T2, Numbering, sh_unify/6, Eqs)
    ->  sort(Fresh0, Fresh),
        foldl(fresh_pair, Eqs, Fresh-S0, _-S)
    ;   bdd_false(S)
    ).

%!  sh_join(+S1, +S2, -S) is det.
%
%   S is the union of the two families (the least upper bound: the clauses
%   of one predicate, the branches of a disjunction, a round of the fixpoint).
sh_join(S1, S2, S) :-
    bdd_or(S1, S2, S).

%!  sh_join_list(+Ss, -S) is det.
%
%   S is the union of the families Ss (bottom for []).
sh_join_list(Ss, S) :-
    check_list(Ss, sh_join_list/2),
    bdd_false(B),
    foldl(join_into, Ss, B, S).

join_into(F, S0, S) :- bdd_or(S0, F, S).

%!  sh_project(+Live, +S0, -S) is det.
%
%   S is S0 with every group cut down to the variables Live: every other
%   variable leaves every group (becomes ground, i.e. unused).
sh_project(Live, S0, S) :-
    check_vars(Live, sh_project/3),
    bdd_proj_onto_exists(S0, Live, P),
    rest_true(Live, C),
    bdd_and(P, C, S).

%!  sh_forget(+Dead, +S0, -S) is det.
%
%   S is S0 with the variables Dead taken out of every group (they become
%   ground, i.e. unused), every other variable kept: sh_project/3 given what
%   dies rather than what lives, cheaper when few variables die.
sh_forget(Dead0, S0, S) :-
    check_vars(Dead0, sh_forget/3),
    sort(Dead0, Dead),
    foldl(bdd_restrict_var, Dead, S0, S1),
    bdd_and_list(Dead, C),
    bdd_and(S1, C, S).

%!  sh_project_below(+N, +S0, -S) is det.
%
%   S is S0 cut down to the variables 0..N-1: a clause's value projected
%   onto the head of an N-ary predicate. N is 0..128.
sh_project_below(N, S0, S) :-
    max_var(Max),
    (   var(N)
    ->  throw(error(instantiation_error, context(sh_project_below/3, _)))
    ;   \+ integer(N)
    ->  throw(error(type_error(integer, N), context(sh_project_below/3, _)))
    ;   ( N < 0 ; N > Max )
    ->  throw(error(domain_error(between(0, Max), N), context(sh_project_below/3, _)))
    ;   true
    ),
    T is N - 1,
    bdd_restrict(T, S0, P),
    above(N, Above),
    bdd_and_list(Above, C),
    bdd_and(P, C, S).

%!  sh_call(+Callee, +Args, +S0, -S) is det.
%
%   S is S0 after a call whose success is Callee, a value over the callee's
%   variables 0..N-1, and whose N arguments have the variables Args (a list
%   of N lists of the caller's numbers, [] for a ground argument): the
%   callee's groups are renamed onto temporaries, joined to S0 as groups of
%   other variables, each temporary is unified with its argument (sh_amgu/4)
%   and the temporaries are projected away. Callee's variables from N up are
%   ignored. A callee that holds every set of its N arguments gives what
%   sh_share/3 of all their variables gives, and is applied so: one closure,
%   no temporaries.
%
%   @error representation_error(sharing_variables) when the call needs more
%   than 128 variables at once.
sh_call(Callee, Args, S0, S) :-
    check_args(Args, sh_call/4, N),
    call_(Callee, Args, N, [], sh_call/4, S0, S).

%!  sh_call(+Callee, +Args, +FreshArgs, +S0, -S) is det.
%
%   As sh_call/4, given the positions FreshArgs (from 1) of the arguments
%   that are a variable and nothing else, free and unaliased in S0 (in no
%   group but its own singleton), such as an output argument at its first
%   occurrence: each is bound to the callee's argument by sh_bind_fresh/4,
%   exactly and without a closure, unless an earlier argument names it too.
%   S is at most sh_call/4's result.
%
%   @error as sh_call/4; type_error(integer, P) for a position that is not
%   an integer.
sh_call(Callee, Args, FreshArgs, S0, S) :-
    check_args(Args, sh_call/5, N),
    check_list(FreshArgs, sh_call/5),
    maplist(must_be_position(sh_call/5), FreshArgs),
    findall(I-V, ( nth1(I, Args, Vs), memberchk(I, FreshArgs), sort(Vs, [V]) ), Fresh),
    call_(Callee, Args, N, Fresh, sh_call/5, S0, S).

must_be_position(Ctx, P) :-
    (   integer(P) -> true
    ;   var(P) -> throw(error(instantiation_error, context(Ctx, _)))
    ;   throw(error(type_error(integer, P), context(Ctx, _)))
    ).

call_(Callee, Args, N, Fresh, Ctx, S0, S) :-
    (   ( S0 == 0 ; Callee == 0 )
    ->  bdd_false(S)
    ;   N =:= 0
    ->  S = S0
    ;   Max is N - 1,
        bdd_restrict(Max, Callee, 1)              % every set of the arguments
    ->  append(Args, Vs0),
        sort(Vs0, Vs),
        share(Vs, S0, S)
    ;   temporaries(S0, Args, N, Ctx, Temps),
        place(Callee, N, Temps, Placed),
        bdd_or(S0, Placed, U0),
        N1 is N + 1, numlist_from(1, N1, Is),
        maplist([I, T, Vs0, a(I, T, Vs)]>>sort(Vs0, Vs), Is, Temps, Args, As),
        partition(alone(Fresh, As), As, Last, First),
        foldl(unify_temporary, First, Fresh-U0, _-U1),
        foldl(bind_temporary(Fresh), Last, U1, S)
    ).

% A fresh variable that no other argument names is bound after the other arguments are
% unified: it is in no group that their closures take in, and it stays fresh until then.
alone(Fresh, As, a(I, _, _)) :-
    memberchk(I-Y, Fresh),
    \+ ( member(a(J, _, Vs), As), J =\= I, ord_memberchk(Y, Vs) ).

bind_temporary(Fresh, a(I, T, _), S0, S) :-
    memberchk(I-Y, Fresh),
    bind_fresh(Y, [T], S0, S1),
    forget_var(T, S1, S).

% Fresh: Position-Variable for the whole arguments that are fresh variables; a variable
% that an argument names is fresh no more. Each temporary leaves the groups once it is
% unified, so that the closures after it do not carry it.
unify_temporary(a(I, T, Vs), F0-S0, F-S) :-
    (   memberchk(I-Y, F0)
    ->  bind_fresh(Y, [T], S0, S1)
    ;   amgu(T, Vs, S0, S1)
    ),
    forget_var(T, S1, S),
    exclude(fresh_named(Vs), F0, F).

fresh_named(Vs, _-V) :- ord_memberchk(V, Vs).

forget_var(V, S0, S) :-
    bdd_restrict_var(V, S0, S1),
    bdd_variable(V, X),
    bdd_and(S1, X, S).

unify_pattern(T, Vs, S0, S) :- amgu(T, Vs, S0, S).

% Callee's variable I (0..N-1) renamed to temporary I+1, every other variable ground.
place(Callee, N, Temps, Placed) :-
    Max is N - 1,
    Temps = [Lo|_], last(Temps, Hi),
    (   Hi - Lo =:= Max
    ->  bdd_rename_apart(Callee, Max, Lo, R)
    ;   bdd_rename_apart(Callee, Max, 1, Shifted),  % a term map has no entry for variable 0
        Map =.. [m|Temps],
        bdd_rename(Shifted, Map, R)
    ),
    rest_true(Temps, C),
    bdd_and(R, C, Placed).

%!  sh_call_pattern(+Args, +S, -Pattern) is det.
%
%   Pattern is the sharing among a call's arguments that S allows, over the
%   callee's variables 0..N-1: the call pattern under which a goal-dependent
%   analyser analyses the callee. Args is as for sh_call/4. Each argument
%   gets a fresh temporary, unified with it; the temporaries are kept and
%   renamed onto 0..N-1.
%
%   @error representation_error(sharing_variables) when the call needs more
%   than 128 variables at once.
sh_call_pattern(Args, S, Pattern) :-
    check_args(Args, sh_call_pattern/3, N),
    (   S == 0
    ->  bdd_false(Pattern)
    ;   N =:= 0
    ->  all_true(Pattern)
    ;   temporaries(S, Args, N, sh_call_pattern/3, Temps),
        singletons(Temps, I),
        bdd_or(S, I, U0),
        foldl(unify_pattern, Temps, Args, U0, U1),
        last(Temps, Hi),
        findall(Slot, ( between(1, Hi, J), slot(Temps, J, Slot) ), Slots),
        Map =.. [m|Slots],
        bdd_rename(U1, Map, R),                   % everything else is quantified away
        above(N, Above),
        bdd_and_list(Above, C),
        bdd_and(R, C, Pattern)
    ).

% Variable J goes to its position among the temporaries, any other is quantified away.
slot(Temps, J, Slot) :-
    (   nth0(I, Temps, J) -> Slot = I ; Slot = -1 ).

check_args(Args, Ctx, N) :-
    check_list(Args, Ctx),
    maplist(check_group(Ctx), Args),
    length(Args, N).

% The N lowest numbers above 0, each in no group of S and named by no argument.
temporaries(S, Args, N, Ctx, Temps) :-
    append(Args, Named0),
    sort(Named0, Named),
    max_var(Max),
    free_numbers(1, Max, N, S, Named, Temps),
    length(Temps, K),
    (   K < N
    ->  format(atom(Msg), 'the call needs ~d more variables than are free', [N - K]),
        throw(error(representation_error(sharing_variables), context(Ctx, Msg)))
    ;   true
    ).

free_numbers(V, Max, K, S, Named, Ns) :-
    (   ( K =:= 0 ; V >= Max )
    ->  Ns = []
    ;   \+ memberchk(V, Named), bdd_entailed(S, V, 1)
    ->  Ns = [V|Ns1], K1 is K - 1, V1 is V + 1,
        free_numbers(V1, Max, K1, S, Named, Ns1)
    ;   V1 is V + 1,
        free_numbers(V1, Max, K, S, Named, Ns)
    ).

%!  sh_equal(+S1, +S2) is semidet.
%
%   S1 and S2 are the same family: the fixpoint test. The store is canonical,
%   so this compares the two integers.
sh_equal(S1, S2) :-
    S1 == S2.

%!  sh_leq(+S1, +S2) is semidet.
%
%   Every group of S1 is a group of S2: S1 is below S2 (more precise).
sh_leq(S1, S2) :-
    bdd_implies(S1, S2, R),
    R == 1.

%!  sh_ground(+S, +V) is semidet.
%
%   V is in no group of S: ground (or not a variable of the clause). True
%   for every V when S is bottom.
sh_ground(S, V) :-
    check_var(sh_ground/2, V),
    bdd_entailed(S, V, 1).

%!  sh_ground_vars(+S, +Vs, -Ground) is det.
%
%   Ground is the list of the variables of Vs (in their order) that are in
%   no group of S; all of them when S is bottom.
sh_ground_vars(S, Vs, Ground) :-
    check_vars(Vs, sh_ground_vars/3),
    include(ground_in(S), Vs, Ground).

ground_in(S, V) :- bdd_entailed(S, V, 1).

%!  sh_independent(+S, +X, +Y) is semidet.
%
%   No group of S holds both X and Y: they never share a variable. For
%   X = Y, the same as sh_ground/2.
sh_independent(S, X, Y) :-
    check_var(sh_independent/3, X),
    check_var(sh_independent/3, Y),
    bdd_variable(X, VX),
    bdd_variable(Y, VY),
    bdd_or(VX, VY, Either),
    bdd_implies(S, Either, R),
    R == 1.

%!  sh_groups(+S, -Groups) is det.
%
%   Groups is the sorted list of the non-empty groups of S, each a sorted
%   list of variable numbers; [] for bottom and for a value whose variables
%   are all ground. The list can be exponentially long (sh_top/2 of K
%   variables has 2^K - 1 groups).
sh_groups(S, Groups) :-
    (   S == 0
    ->  Groups = []
    ;   max_var(Max),
        numlist_from(0, Max, All),
        exclude(ground_in(S), All, Free),
        collect(Free, S, [], Gs, []),
        exclude(==([]), Gs, Gs1),
        sort(Gs1, Groups)
    ).

% collect(+Free, +S, +In, -Gs, ?Tail): the groups of S over Free (ascending), each with the
% reversed In before it; S is not bottom.
collect([], _, In, [G|Gs], Gs) :-
    reverse(In, G).
collect([V|Vs], S, In, Gs0, Gs) :-
    bdd_variable(V, X),
    bdd_implies(X, 0, NX),
    bdd_and(S, NX, S0),
    (   S0 == 0
    ->  Gs0 = Gs1
    ;   bdd_restrict_var(V, S0, S0r),
        collect(Vs, S0r, [V|In], Gs0, Gs1)
    ),
    bdd_and(S, X, S1),
    (   S1 == 0
    ->  Gs1 = Gs
    ;   bdd_restrict_var(V, S1, S1r),
        collect(Vs, S1r, In, Gs1, Gs)
    ).

% ---------------------------------------------------------------------------------------
% Building blocks.

% {∅} and the singletons of the sorted Vs: every other variable true, at most one of Vs false.
singletons(Vs, S) :-
    at_most_one_false(Vs, AMO, _),
    rest_true(Vs, C),
    bdd_and(C, AMO, S).

at_most_one_false([], 1, 1).
at_most_one_false([V|Vs], AMO, All) :-
    at_most_one_false(Vs, AMO1, All1),
    bdd_variable(V, X),
    bdd_and(X, All1, All),
    bdd_and(X, AMO1, WithV),
    bdd_implies(X, 0, NX),
    bdd_and(NX, All1, WithoutV),
    bdd_or(WithV, WithoutV, AMO).

% The conjunction of every variable not in Vs.
rest_true(Vs0, C) :-
    sort(Vs0, Vs),
    above(0, All),
    ord_subtract(All, Vs, Rest),
    bdd_and_list(Rest, C).

% {∅}: every variable true.
all_true(S) :-
    above(0, All),
    bdd_and_list(All, S).

% above(N, Vs): Vs the variables N..Max-1, and max_var(Max), made once rather than at
% every step.
:- dynamic above/2, max_var/1.
make_above :-
    retractall(above(_, _)),
    retractall(max_var(_)),
    bdd_maximum(Max),
    assertz(max_var(Max)),
    forall(between(0, Max, N), ( numlist_from(N, Max, Vs), assertz(above(N, Vs)) )),
    compile_predicates([above/2, max_var/1]).
:- initialization(make_above).

% From..To-1.
numlist_from(From, To, L) :-
    (   From >= To -> L = [] ; Last is To - 1, numlist(From, Last, L) ).

% ---------------------------------------------------------------------------------------
% Argument checks, so that an error names the predicate of this module that was called.

check_list(L, Ctx) :-
    (   is_list(L)
    ->  true
    ;   catch(must_be(list, L), error(E, _), throw(error(E, context(Ctx, _))))
    ).

check_group(Ctx, Vs) :- check_vars(Vs, Ctx).

check_vars(Vs, Ctx) :-
    check_list(Vs, Ctx),
    max_var(Max),
    maplist(check_var(Ctx, Max), Vs).

check_var(Ctx, V) :-
    max_var(Max),
    check_var(Ctx, Max, V).

check_var(Ctx, Max, V) :-
    (   integer(V), V >= 0, V < Max
    ->  true
    ;   var(V)
    ->  throw(error(instantiation_error, context(Ctx, _)))
    ;   \+ integer(V)
    ->  throw(error(type_error(integer, V), context(Ctx, _)))
    ;   throw(error(domain_error(bdd_variable, V), context(Ctx, _)))
    ).
