% Turns one clause into abstract code over BDD variables, once, before the fixpoint runs.
% Head argument i is variable i-1; clause variables get the numbers above, and a number
% is reused once its variable is dead: the body is a sequence of steps (the head, then each
% top-level goal), and after each step the variables that no later step mentions are
% quantified away. A variable met only once in the clause gets no number at all: it is
% existentially quantified where it stands. A call renames the callee's function onto
% the call's variables; an argument that is not a variable gets a temporary among the
% top numbers, linked to the argument's variables and quantified away. So a clause fits
% when, at every step, its live variables and the most temporaries of one call fit in
% 0..127; otherwise compilation gives limit(Needed) and the caller takes the clause as
% giving no information.
%
% Code: a list of step(Instrs, Kills). Instructions, over variable numbers:
%   false, ground(Vs), iff(X, Vs), imp(Vs1, Vs2), eqc(Vs1, Vs2), cond(Vs1, Vs2),
%   call(Pred, K, Site), or(Is1, Is2), findall(Is, TVs, Then),
%   bagof(Is, TVs, Drop, Then)
% (Site: the call as pos_call_site/2 of library(bdds_pos) prepares it; its temporaries
% are the top numbers, which the allocation keeps free.)
% (TVs of findall is `none` when the template has a variable that nothing grounds.)

:- module(analyser_abstract, [gnd_compile_clause/5, gnd_clause_key/3, gnd_callees/2]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(pairs)).
:- use_module(library(ordsets)).
:- use_module(library(occurs), [sub_term/2]).
:- use_module(library(bdds_pos)).
:- use_module(builtins).

:- meta_predicate gnd_compile_clause(+, +, +, 2, -).

%!  gnd_clause_key(+Head, +Module, -Key) is det.
%   Name/Arity for the file's own predicates, M:Name/Arity for another module's.
gnd_clause_key(M:H, Mod, Key) :- !,
    functor(H, N, A),
    ( M == Mod -> Key = N/A ; Key = M:N/A ).
gnd_clause_key(H, _, N/A) :-
    functor(H, N, A).

%!  gnd_compile_clause(+Domain, +Clause, +Module, :Resolve, -Code) is det.
%   Code is code(Steps) for Domain, pos or sharing(Share) (Share: the value that
%   domain_sharing.pl applies for a goal whose arguments may share), or limit(Needed)
%   when the clause needs more than 128 variables at some step. call(Resolve, Key, R)
%   gives R = pred(Index, Arity) for a predicate of the file whose function calls may
%   use, or R = none (no information); call(Resolve, import(Key), R) the same for a call
%   that reaches neither the file's predicates nor a modelled built-in.
gnd_compile_clause(Dom, (H0 :- B), Mod, Resolve, Code) :-
    copy_term((H0 :- B), (H1 :- B1)),
    ( H1 = _:H -> true ; H = H1 ),
    H =.. [_|HArgs],
    length(HArgs, N),
    head_nodes(HArgs, 0, HNodes),
    body_nodes(B1, Mod, Mod, Resolve, BNodes0),
    ( Dom == pos -> D = pos ; D = sh ),
    select_nodes(D, BNodes0, BNodes1),
    context_findalls(BNodes1, HNodes, BNodes),
    Steps0 = [HNodes|BSteps0],
    maplist([Node, [Node]]>>true, BNodes, BSteps0),
    term_variables(Steps0, Vars),
    number_records(Vars, 0),
    compile_steps(Dom, Steps0, N, Code).

% Pos: a variable met once is quantified where it stands. Sharing: every variable has a
% number, since one met once is still a variable of its own in the terms it is in.
compile_steps(pos, Steps0, N, Code) :-
    mark_singletons(Steps0),
    maplist(simplify_list, Steps0, Steps1),
    (   member(S, Steps1), memberchk(false, S)
    ->  Code = code([step([false], [])])
    ;   Steps1 = [HStep0|BSteps1],
        alias_head(HStep0, HStep),
        allocate([HStep|BSteps1], N, Steps2, Needed),
        (   Needed > 128
        ->  Code = limit(Needed)
        ;   maplist(final_step, Steps2, Steps),
            Code = code(Steps)
        )
    ).
compile_steps(sharing(Share), Steps0, N, Code) :-
    maplist(sh_simplify_list, Steps0, Steps1),
    (   member(S, Steps1), memberchk(false, S)
    ->  Code = code([sstep([], [false], [])])
    ;   Steps1 = [HStep0|BSteps1],
        alias_head(HStep0, HStep),
        allocate([HStep|BSteps1], N, Steps2, Needed),
        (   Needed > 128
        ->  Code = limit(Needed)
        ;   maplist(sh_final_step(Share, N), Steps2, Steps3),
            fresh_bindings(Steps3, Steps),
            Code = code(Steps)
        )
    ).

% The nodes of one domain: pos(Nodes) and sh(Nodes) are what only Pos or only sharing
% takes.
select_nodes(D, Ns0, Ns) :-
    foldl(select_node(D), Ns0, Ns, []).

select_node(D, N0, L0, L) :-
    (   N0 = pos(Ns0)
    ->  ( D == pos -> foldl(select_node(D), Ns0, L0, L) ; L0 = L )
    ;   N0 = sh(Ns0)
    ->  ( D == sh -> foldl(select_node(D), Ns0, L0, L) ; L0 = L )
    ;   N0 = or(A0, B0)
    ->  select_nodes(D, A0, A), select_nodes(D, B0, B), L0 = [or(A, B)|L]
    ;   N0 = findall(G0, T, Then0)
    ->  select_nodes(D, G0, G), select_nodes(D, Then0, Then), L0 = [findall(G, T, Then)|L]
    ;   N0 = bagof(G0, T, Dr, Then0)
    ->  select_nodes(D, G0, G), select_nodes(D, Then0, Then), L0 = [bagof(G, T, Dr, Then)|L]
    ;   N0 = findall_ctx(G0, C, T, Li)
    ->  select_nodes(D, G0, G), L0 = [findall_ctx(G, C, T, Li)|L]
    ;   N0 = bagof_sh(G0, T, W, Li)
    ->  select_nodes(D, G0, G), L0 = [bagof_sh(G, T, W, Li)|L]
    ;   L0 = [N0|L]
    ).

%!  gnd_callees(+Code, -Preds) is det.  The predicate indexes that Code calls.
gnd_callees(code(Steps), Preds) :- !,
    findall(P, sub_call(Steps, P), Ps),
    sort(Ps, Preds).
gnd_callees(_, []).

sub_call(T, P) :- compound(T),
    (   T = call(P, _, _) -> true
    ;   arg(_, T, A), sub_call(A, P)
    ).

% ---------------------------------------------------------------------------------------
% Abstraction of the clause into nodes over Prolog variables. A list of variables stands
% for their conjunction.
%   eq(Vs1, Vs2), imp(Vs1, Vs2), ground(Vs), cond(Vs1, Vs2), false,
%   call(Pred, K, [Vs...]), or(Nodes, Nodes), findall(Nodes, TVs, Then),
%   findall_ctx(Nodes, CVs, TVs, LVs) (Pos only) and fresh_ground(V) (made into the
%   others before the steps are numbered), bagof(Nodes, TVs, Drop, Then)

head_nodes([], _, []).
head_nodes([A|As], I, [eq([I], Vs)|Ns]) :-
    term_variables(A, Vs),
    I1 is I + 1,
    head_nodes(As, I1, Ns).

body_nodes(G, _, _, _, [sh([share([G])])]) :- var(G), !.
body_nodes((A, B), M, Mod, R, Ns) :- !,
    body_nodes(A, M, Mod, R, NA),
    body_nodes(B, M, Mod, R, NB),
    append(NA, NB, Ns).
body_nodes((A ; B), M, Mod, R, [or(N1, N2)]) :- !,
    (   nonvar(A), ( A = (C -> T) ; A = (C *-> T) )
    ->  body_nodes((C, T), M, Mod, R, N1),
        failed_condition(C, NF)
    ;   body_nodes(A, M, Mod, R, N1),
        NF = []
    ),
    body_nodes(B, M, Mod, R, N2a),
    append(NF, N2a, N2).
body_nodes('|'(A, B), M, Mod, R, Ns) :- !,
    body_nodes((A ; B), M, Mod, R, Ns).
body_nodes((C -> T), M, Mod, R, Ns) :- !,
    body_nodes((C, T), M, Mod, R, Ns).
body_nodes((C *-> T), M, Mod, R, Ns) :- !,
    body_nodes((C, T), M, Mod, R, Ns).
body_nodes(M1:G, _, Mod, R, Ns) :- !,
    ( atom(M1) -> body_nodes(G, M1, Mod, R, Ns) ; share_nodes(M1:G, Ns) ).
body_nodes(G, M, Mod, R, Ns) :-
    control(G, G1), !,
    body_nodes(G1, M, Mod, R, Ns).
body_nodes(G, M, Mod, R, Ns) :-
    meta(G, M, Mod, R, Ns), !.
body_nodes(G, M, Mod, R, Ns) :-
    callable(G), !,
    literal(G, M, Mod, R, Ns).
body_nodes(_, _, _, _, [false]).               % a number as a goal raises a type error

% findall_ctx(Goal, CVs, TVs, LVs), a findall: the list is ground when the goal grounds
% the template and, besides, when the goal grounds the template as long as the variables
% of CVs met before it are ground and they are ground at the call (cond/2). A variable
% met first in the findall is not ground at the call, so it is left out.
% fresh_ground(V), a top-level goal that grounds V if V is met first there (nothing
% before it in the clause can have bound V), and says nothing otherwise.
context_findalls(Nodes0, HNodes, Nodes) :-
    (   sub_term(S, Nodes0), compound(S),
        ( S = findall_ctx(_, _, _, _) ; S = fresh_ground(_) )
    ->  term_variables(HNodes, Seen0),
        context_steps(Nodes0, Seen0, Nodes)
    ;   Nodes = Nodes0
    ).

context_steps([], _, []).
context_steps([N0|Ns0], Seen0, Ns) :-
    (   N0 = fresh_ground(V)
    ->  ( memberchk_eq(V, Seen0) -> Ns = Ns1 ; Ns = [ground([V])|Ns1] )
    ;   context_node(N0, Seen0, Ns, Ns1)
    ),
    term_variables(Seen0-N0, Seen),
    context_steps(Ns0, Seen, Ns1).

context_node(N0, Seen, L0, L) :-
    (   N0 = findall_ctx(G0, CVs, TVs, LVs)
    ->  context_list(G0, Seen, G),
        include_eq(CVs, Seen, Cs),
        L0 = [findall(G, TVs, [ground(LVs)])|L1],
        (   Cs == [] -> L1 = L
        ;   append(G, [ground(Cs)], G1),
            L1 = [findall(G1, TVs, [cond(Cs, LVs)])|L]
        )
    ;   N0 = or(A0, B0)
    ->  context_list(A0, Seen, A), context_list(B0, Seen, B), L0 = [or(A, B)|L]
    ;   N0 = findall(G0, TVs, Then0)
    ->  context_list(G0, Seen, G), context_list(Then0, Seen, Then),
        L0 = [findall(G, TVs, Then)|L]
    ;   N0 = bagof(G0, TVs, Drop, Then0)
    ->  context_list(G0, Seen, G), context_list(Then0, Seen, Then),
        L0 = [bagof(G, TVs, Drop, Then)|L]
    ;   N0 = bagof_sh(G0, TVs, WVs, LVs)
    ->  context_list(G0, Seen, G), L0 = [bagof_sh(G, TVs, WVs, LVs)|L]
    ;   N0 = fresh_ground(_)                  % not at the top: something may come before
    ->  L0 = L
    ;   L0 = [N0|L]
    ).

context_list(Ns0, Seen, Ns) :-
    foldl_context(Ns0, Seen, Ns, []).

% Inside a conjunction, the variables of the goals before count as met.
foldl_context([], _, L, L).
foldl_context([N0|Ns0], Seen0, L0, L) :-
    context_node(N0, Seen0, L0, L1),
    (   Ns0 == [] -> true ; term_variables(Seen0-N0, Seen) ),
    foldl_context(Ns0, Seen, L1, L).

include_eq([], _, []).
include_eq([V|Vs], Ws, Out) :-
    (   memberchk_eq(V, Ws) -> Out = [V|Out1] ; Out = Out1 ),
    include_eq(Vs, Ws, Out1).

% What the else branch knows from a condition that failed: an arithmetic comparison
% fails only on numbers (on anything else it raises an error).
failed_condition(C, [ground(Vs)]) :-
    nonvar(C),
    functor(C, N, 2),
    memberchk(N, [<, >, =<, >=, =:=, =\=]),
    !,
    term_variables(C, Vs).
failed_condition(_, []).

% Goals that succeed as another goal would, for groundness.
control(\+ _, true).
control(not(_), true).
control(forall(_, _), true).
control(ignore(G), (G ; true)).        % its bindings stay when G succeeds
control(once(G), G).
control(call(G), G).
control(setup_call_cleanup(S, G, _), (S, G)).
control(call_cleanup(G, _), G).
control(catch(G, _, R), (G ; R)).
control(with_output_to(S, G), (G, '$gnd_sink'(S))).
control(G, G1) :-
    compound(G), compound_name_arguments(G, call, [C|Extra]), Extra \== [],
    nonvar(C),
    extend(C, Extra, G1).
control(phrase(C, L), G1) :- nonvar(C), extend(C, [L, []], G1).
control(phrase(C, L, Rest), G1) :- nonvar(C), extend(C, [L, Rest], G1).

extend(M:C, Extra, M:G) :- !, nonvar(C), extend(C, Extra, G).
extend(C, Extra, G) :-
    callable(C),
    C =.. L0, append(L0, Extra, L), G =.. L.

% call/N with an unknown closure, findall and its kin. The list of findall/3 is made of
% copies, whose variables are new but may share with each other.
meta(G, _, _, _, Ns) :-
    compound(G), compound_name_arguments(G, call, [C|_]), var(C), !,
    share_nodes(G, Ns).
meta(findall(T, G, L), M, Mod, R, [pos([findall_ctx(Ns, CVs, TVs, LVs)]),
                                    sh([findall(Ns, TVs, [ground(LVs)]), share(LVs)])]) :-
    body_nodes(G, M, Mod, R, Ns), term_variables(T, TVs), term_variables(L, LVs),
    context_vars(G, TVs, CVs).
% A ground list of findall/4 has a ground tail, whatever the goal does.
meta(findall(T, G, L, Tail), M, Mod, R,
     [findall(Ns, TVs, [pos([eq(LVs, TailVs)])]), pos([imp(LVs, TailVs)]), sh([share(LTVs)])]) :-
    body_nodes(G, M, Mod, R, Ns), term_variables(T, TVs),
    term_variables(L, LVs), term_variables(Tail, TailVs), term_variables(L-Tail, LTVs).
meta(aggregate_all(Agg, G, Res), M, Mod, R, Ns) :-
    nonvar(Agg),
    (   Agg == count ; Agg = sum(_) )
    ->  term_variables(Res, RVs), Ns = [ground(RVs)]
    ;   nonvar(Agg), ( Agg = bag(T) ; Agg = set(T) )
    ->  body_nodes(G, M, Mod, R, GNs), term_variables(T, TVs), term_variables(Res, RVs),
        context_vars(G, TVs, CVs),
        Ns = [pos([findall_ctx(GNs, CVs, TVs, RVs)]),
              sh([findall(GNs, TVs, [ground(RVs)]), share(RVs)])]
    % max(X) and min(X) without a solution succeed when Res was bound before, keeping it;
    % when it is a variable met first here, they fail or give a number.
    ;   nonvar(Agg), ( Agg = max(_) ; Agg = min(_) ), var(Res), max_is_number
    ->  Ns = [fresh_ground(Res)]
    ;   share_nodes(Agg-Res, Ns).
meta(bagof(T, G, L), M, Mod, R, Ns) :- bagof_nodes(T, G, L, M, Mod, R, Ns).
meta(setof(T, G, L), M, Mod, R, Ns) :- bagof_nodes(T, G, L, M, Mod, R, Ns).

% As SWI-Prolog 9 does: max(X) is arithmetic, and fails without a solution when the
% result is unbound.
max_is_number :-
    \+ catch(( aggregate_all(max(X), member(X, [f(_)]), M), \+ ground(M) ), _, fail),
    \+ catch(aggregate_all(min(_), fail, _), _, fail).

% The variables of a goal that are not the template's: when the goal grounds the
% template as long as they are ground, a list built while they are ground is ground.
context_vars(G, TVs, CVs) :-
    term_variables(G, GVs),
    vars_subtract(GVs, TVs, CVs).

% For sharing, the free variables W of the goal take the bindings of one of its
% solutions, copied, and L is a list of copies: W and L may share with each other, and
% are ground where the goal grounds them; the template and ^ variables are untouched.
% For Pos, when the goal grounds the template wherever W is ground, every variable of a
% solution's template is one of its W's, and the list holds only variables of W (the
% solutions kept are those whose W is a variant of W's binding, unified with it): a ground
% W means a ground list, now and later.
bagof_nodes(T, G0, L, M, Mod, R, [pos([bagof(Ns, TVs, Drop, [ground(LVs)])|Imp]),
                                  sh([bagof_sh(Ns, TVs, WVs, LVs)])]) :-
    strip_carets(G0, Carets, G),
    body_nodes(G, M, Mod, R, Ns),
    term_variables(T, TVs), term_variables(L, LVs),
    term_variables(T-Carets, Drop),
    term_variables(G, GVs),
    vars_subtract(GVs, Drop, WVs),
    (   WVs == [] -> Imp = []
    ;   append(Ns, [ground(WVs)], NsW),
        Imp = [findall(NsW, TVs, [imp(WVs, LVs)])]
    ).

% A goal of which nothing is known: for Pos it says nothing; for sharing its variables
% may share with each other.
share_nodes(G, [sh([share(Vs)])]) :- term_variables(G, Vs).

strip_carets(G, [], G) :- var(G), !.
strip_carets(V^G0, [V|Vs], G) :- !, strip_carets(G0, Vs, G).
strip_carets(G, [], G).

literal(G, M, Mod, R, Ns) :-
    functor(G, Name, Arity),
    ( M == Mod -> Key = Name/Arity ; Key = M:Name/Arity ),
    (   call(R, Key, Res), Res \== none
    ->  (   Res = pred(P, K)
        ->  call_nodes(P, K, G, Ns)
        ;   share_nodes(G, Ns)
        )
    ;   lambda_call(G, G1, Copies)
    ->  body_nodes(G1, M, Mod, R, Ns0),
        Ns = [sh([share(Copies)])|Ns0]
    ;   gnd_builtin(G, F)
    ->  formula_nodes(F, PNs),
        gnd_builtin_sharing(G, SF),
        sharing_nodes(SF, SNs),
        Ns = [pos(PNs), sh(SNs)]
    ;   call(R, import(Key), pred(P, K))         % another module's predicate
    ->  call_nodes(P, K, G, Ns)
    ;   share_nodes(G, Ns)
    ).

% A call of a library(yall) lambda, Params>>Body or Free/Params>>Body, with the goal's
% extra arguments: the lambda is copied but for the variables of Free (loaded with yall,
% SWI-Prolog compiles the other variables as new ones; called at run time, yall copies
% them as they are at the call), the copied parameters are unified with the first
% arguments, and the copied body is called with the rest. The copies may share with each
% other (copy_term keeps the aliasing among them), not with the clause. Any other form
% (a \X^Body, fewer arguments than parameters, a Free or Params not known) is a call
% nothing is known of.
lambda_call(G, Goal, Copies) :-
    compound(G),
    compound_name_arguments(G, >>, [Ps0, Body|Args]),
    (   nonvar(Ps0), Ps0 = Free/Ps
    ->  nonvar(Free), term_variables(Free, Global)
    ;   Ps = Ps0, Global = []
    ),
    is_list(Ps),
    length(Ps, K),
    length(Prefix, K),
    append(Prefix, Rest, Args), !,
    copy_term(Global-(Ps>>Body), Global1-(PsC>>BodyC)),
    Global1 = Global,
    term_variables(PsC>>BodyC, Vs),
    vars_subtract(Vs, Global, Copies),
    params_goal(PsC, Prefix, Call, Unify),
    (   Rest == [] -> Call = BodyC
    ;   nonvar(BodyC), BodyC = Mq:B, atom(Mq), callable(B) -> extend(B, Rest, B1), Call = Mq:B1
    ;   callable(BodyC), BodyC \= _:_ -> extend(BodyC, Rest, Call)
    ;   Call =.. [call, BodyC|Rest]
    ),
    Goal = Unify.

params_goal([], [], Call, Call).
params_goal([P|Ps], [A|As], Call, (P = A, G)) :-
    params_goal(Ps, As, Call, G).

% A call of a predicate with a value. Sharing also takes the positions (from 1) of the
% arguments that are a variable and nothing else: only such an argument, when its
% variable is fresh, can be bound to the callee's argument without a closure.
call_nodes(P, K, G, [pos([call(P, K, ArgVs)]), sh([call(P, K, ArgVs, Plain)])]) :-
    G =.. [_|Args],
    maplist(term_variables, Args, ArgVs),
    findall(I, ( nth1(I, Args, A), var(A) ), Plain).

sharing_nodes(false, [false]).
sharing_nodes(unify(A, B), Ns) :- formula_nodes(unify(A, B), Ns).
sharing_nodes(sharing(Gs, Alias), Ns) :-
    term_variables(Gs, GVs),
    term_variables(Alias, AVs0),
    vars_subtract(AVs0, GVs, AVs),
    ( GVs == [] -> Ns0 = [] ; Ns0 = [ground(GVs)] ),
    ( AVs == [] -> Ns = Ns0 ; append(Ns0, [share(AVs)], Ns) ).

formula_nodes(true, []).
formula_nodes(false, [false]).
formula_nodes(and(Fs), Ns) :- foldl([F, N0, N]>>(formula_nodes(F, N1), append(N0, N1, N)), Fs, [], Ns).
formula_nodes(ground(T), [ground(Vs)]) :- term_variables(T, Vs).
formula_nodes(iff(A, B), [eq(VA, VB)]) :- term_variables(A, VA), term_variables(B, VB).
formula_nodes(imp(A, B), [imp(VA, VB)]) :- term_variables(A, VA), term_variables(B, VB).
formula_nodes(cond(A, B), [cond(VA, VB)]) :- term_variables(A, VA), term_variables(B, VB).
formula_nodes(unify(A, B), Ns) :-
    unify_nodes(A, B, Ns0),
    ( memberchk(false, Ns0) -> Ns = [false] ; Ns = Ns0 ).

% Unification through its most general unifier, computed on a copy: failure gives false,
% and each variable bound by it is ground exactly when the variables of its binding are.
% (Without the occurs check, as Prolog unifies: X = f(X) makes X a ground cyclic term.)
unify_nodes(A, B, Ns) :-
    term_variables(A-B, Vs),
    copy_term(Vs-A-B, Ws-A1-B1),
    (   A1 = B1
    ->  binding_nodes(Vs, Ws, Vs, Ws, Ns)
    ;   Ns = [false]
    ).

binding_nodes([], [], _, _, []).
binding_nodes([V|Vs], [W|Ws], AllV, AllW, Ns) :-
    (   var(W), same_original(W, AllW, AllV, V1), V1 == V
    ->  Ns = Ns1                                % unbound, and V stands for it
    ;   term_variables(W, WVs),
        maplist(original(AllW, AllV), WVs, OVs),
        Ns = [eq([V], OVs)|Ns1]
    ),
    binding_nodes(Vs, Ws, AllV, AllW, Ns1).

% The first original variable whose copy is W.
original(AllW, AllV, W, V) :- same_original(W, AllW, AllV, V).

same_original(W, [W1|Ws], [V1|Vs], V) :-
    (   W == W1 -> V = V1 ; same_original(W, Ws, Vs, V) ).

% ---------------------------------------------------------------------------------------
% Variable records v(K, Slot): Slot becomes a variable number, or s for a variable met
% once in the clause (existentially quantified where it stands).

number_records([], _).
number_records([v(K, _)|Vs], K) :- K1 is K + 1, number_records(Vs, K1).

mark_singletons(Steps) :-
    records(Steps, Rs),
    maplist([v(K, _), K]>>true, Rs, Ks0),
    msort(Ks0, Ks),
    clumped_keys(Ks, Counts),
    findall(K, member(K-1, Counts), Singles),
    list_to_ord_set(Singles, Set),
    maplist(mark(Set), Rs).

clumped_keys(Ks, Counts) :-
    maplist([K, K-1]>>true, Ks, Pairs0),
    group_pairs_by_key(Pairs0, Groups),
    maplist([K-L, K-C]>>length(L, C), Groups, Counts).

mark(Set, v(K, S)) :-
    ( var(S), ord_memberchk(K, Set) -> S = s ; true ).

% records(+Term, -Records): the v/2 records in Term, in order, not copied.
records(T, Rs) :- records(T, Rs, []).

records(T, L, L) :- \+ compound(T), !.
records(T, [T|L], L) :- T = v(_, _), !.
records(T, L0, L) :-
    compound_name_arguments(T, _, As),
    foldl([A, X0, X]>>records(A, X0, X), As, L0, L).

sub_record(T, R) :- compound(T),
    (   T = v(_, _) -> R = T
    ;   arg(_, T, A), sub_record(A, R)
    ).

% split(+Vs, -Real, -Single): the variables that stand, and whether some variable of Vs
% is quantified where it stands.
split(Vs, Real, Single) :-
    partition([V]>>(V = v(_, S), S == s), Vs, Ss, Real),
    ( Ss == [] -> Single = false ; Single = true ).

same_vars(A, B) :- msort(A, SA), msort(B, SB), SA == SB.

subset_vars([], _).
subset_vars([X|Xs], Ys) :- memberchk_eq(X, Ys), subset_vars(Xs, Ys).

memberchk_eq(X, [Y|Ys]) :- ( X == Y -> true ; memberchk_eq(X, Ys) ).

% The variables of Vs that are not in Ws.
vars_subtract([], _, []).
vars_subtract([V|Vs], Ws, Rest) :-
    (   memberchk_eq(V, Ws) -> Rest = Rest1 ; Rest = [V|Rest1] ),
    vars_subtract(Vs, Ws, Rest1).

% simplify_list(+Nodes, -Instrs): exact, given that a singleton is quantified away.
simplify_list(Ns, Is) :-
    foldl([N, I0, I1]>>(simplify(N, Is1), append(I0, Is1, I1)), Ns, [], Is0),
    ( memberchk(false, Is0) -> Is = [false] ; Is = Is0 ).

simplify(false, [false]).
simplify(ground(Vs), Is) :-
    split(Vs, R, _),
    ( R == [] -> Is = [] ; Is = [ground(R)] ).
simplify(eq(V1, V2), Is) :-
    split(V1, R1, S1), split(V2, R2, S2),
    (   S1 == true, S2 == true -> Is = []
    ;   S1 == true -> simplify_imp(R2, R1, Is)       % exists s. (s & R1 <-> R2) = R2 -> R1
    ;   S2 == true -> simplify_imp(R1, R2, Is)
    ;   same_vars(R1, R2) -> Is = []
    ;   R1 == [] -> Is = [ground(R2)]
    ;   R2 == [] -> Is = [ground(R1)]
    ;   R1 = [X] -> Is = [iff(X, R2)]
    ;   R2 = [Y] -> Is = [iff(Y, R1)]
    ;   Is = [eqc(R1, R2)]
    ).
simplify(imp(V1, V2), Is) :-
    split(V1, R1, S1), split(V2, R2, _),
    ( S1 == true -> Is = [] ; simplify_imp(R1, R2, Is) ).
simplify(cond(V1, V2), Is) :-
    split(V1, R1, S1), split(V2, R2, _),
    (   S1 == true -> Is = []
    ;   R2 == [] -> Is = []
    ;   R1 == [] -> Is = [ground(R2)]
    ;   Is = [cond(R1, R2)]
    ).
simplify(call(P, K, ArgVs), [call(P, K, Descs, NT)]) :-
    maplist(argument, ArgVs, Descs),
    include(needs_temporary, Descs, Temped),
    length(Temped, NT).
simplify(or(A, B), Is) :-
    simplify_list(A, IA), simplify_list(B, IB),
    (   IA == [false] -> Is = IB
    ;   IB == [false] -> Is = IA
    ;   ( IA == [] ; IB == [] ) -> Is = []
    ;   Is = [or(IA, IB)]
    ).
simplify(findall(G, TVs, Then), Is) :-
    split(TVs, RT, ST), simplify_list(Then, IThen), simplify_list(G, IG),
    (   IG == [false] -> Is = IThen                % no solution: the list is []
    ;   IThen == [] -> Is = []
    ;   ST == true -> Is = [findall(IG, none, IThen)]   % entailed only without solutions
    ;   Is = [findall(IG, RT, IThen)]
    ).
simplify(bagof(G, TVs, Drop, Then), Is) :-
    split(TVs, RT, ST), split(Drop, RD, _), simplify_list(Then, IThen0),
    ( ST == true -> IThen = [] ; IThen = IThen0 ),
    simplify_list(G, IG),
    (   IG == [false] -> Is = [false]              % bagof/3 fails without solutions
    ;   Is = [bagof(IG, RT, RD, IThen)]
    ).

simplify_imp(R1, R2, Is) :-
    (   R2 == [] -> Is = []
    ;   subset_vars(R2, R1) -> Is = []
    ;   R1 == [] -> Is = [ground(R2)]
    ;   Is = [imp(R1, R2)]
    ).

% A call's argument as pos_call_site/2 takes it: the list of its variables, or
% fresh(Vs) when it also holds a variable met nowhere else. An argument whose only
% variable is X is renamed onto X; the others take a temporary among the top numbers.
argument(Vs, D) :-
    split(Vs, R, S),
    ( S == true -> D = fresh(R) ; D = R ).

needs_temporary([_]) :- !, fail.
needs_temporary(fresh([])) :- !, fail.
needs_temporary(_).

numlist_from(From, N, L) :-
    ( N =:= 0 -> L = [] ; To is From + N - 1, numlist(From, To, L) ).

% ---------------------------------------------------------------------------------------
% Head arguments that are plain variables become the argument's own number.

alias_head(Is0, Is) :-
    foldl(alias, Is0, [], Rev),
    reverse(Rev, Is).

alias(I, Acc, Acc) :-
    ( I = iff(A, [v(_, S)]) ; I = amgu(A, [v(_, S)]) ), integer(A), var(S), !,
    S = A.
alias(I, Acc, [I|Acc]).

% ---------------------------------------------------------------------------------------
% Numbers for the remaining variables, step by step, and the dead ones after each step.

allocate(Steps0, N, Steps, Needed) :-
    length(Steps0, NSteps),
    findall(K-I, ( nth0(I, Steps0, St), sub_record(St, v(K, S)), var(S) ), KIs),   % copies: keys only
    sort(KIs, Sorted),
    last_steps(Sorted, Lasts),
    list_to_assoc(Lasts, LastA),
    Last is NSteps - 1,
    numlist_from(0, NSteps, StepNos),
    foldl(alloc_step(LastA, N, Last), StepNos, Steps0, Steps,
          a([], N, [], 0), a(_, _, _, Needed)).

last_steps([], []).
last_steps([K-I|T], Out) :-
    (   T = [K-_|_] -> last_steps(T, Out)
    ;   Out = [K-I|Out1], last_steps(T, Out1)
    ).

% State a(Free, Next, InUse, Needed): Free the sorted freed numbers, Next the first
% number never used, InUse the numbers of live clause variables.
alloc_step(LastA, N, _, I, Is, step(Is, Kills, News, U),
           a(F0, X0, U0, Need0), a(F, X, U, Need)) :-
    records(Is, Rs0),
    include([v(_, S)]>>var(S), Rs0, Rs1),
    list_to_set(Rs1, Rs),
    foldl(give_number, Rs, F0-X0-U0, F1-X-U1),
    maplist([v(_, New), New]>>true, Rs, News),
    Arg is N - 1,
    max_list([Arg|U1], Top),
    widest_call(Is, K),
    Need1 is Top + 1 + K,
    Need is max(Need0, Need1),
    records(Is, Rs2),
    include(dies_at(LastA, I), Rs2, Ds),
    maplist([v(_, Sl), Sl]>>true, Ds, Kills0),
    sort(Kills0, Kills),
    subtract(U1, Kills, U),
    append(F1, Kills, F2), sort(F2, F).

dies_at(LastA, I, v(K, _)) :- get_assoc(K, LastA, I).

give_number(v(_, S), F0-X0-U0, F-X-[S1|U0]) :-
    (   F0 = [S1|F] -> X = X0
    ;   S1 = X0, X is X0 + 1, F = F0
    ),
    ( S1 < 128 -> S = S1 ; S = 127 ).           % past 127 the clause is refused anyway

widest_call(Is, K) :-
    findall(K0, sub_call_arity(Is, K0), Ks),
    max_list([0|Ks], K).

sub_call_arity(T, NT) :- compound(T),
    (   T = call(_, _, _, NT) -> true
    ;   T = share(_) -> NT = 1
    ;   arg(_, T, A), sub_call_arity(A, NT)
    ).

% ---------------------------------------------------------------------------------------
% The final code: records replaced by their numbers, each list sorted.

final_step(step(Is0, Kills, _, _), step(Is, Kills)) :-
    final_list(Is0, 0, Is).

final_list(Is0, K, Is) :- maplist(final_k(K), Is0, Is).

final_k(K, I0, I) :- final(I0, K, I).

final(false, _, false).
final(ground(Vs), K, ground(Ns)) :- numbers(Vs, K, Ns).
final(iff(X, Vs), K, iff(N, Ns)) :- number_of(X, K, N), numbers(Vs, K, Ns).
final(imp(V1, V2), K, imp(N1, N2)) :- numbers(V1, K, N1), numbers(V2, K, N2).
final(eqc(V1, V2), K, eqc(N1, N2)) :- numbers(V1, K, N1), numbers(V2, K, N2).
final(cond(V1, V2), K, cond(N1, N2)) :- numbers(V1, K, N1), numbers(V2, K, N2).
final(call(P, K, Descs0, _), _, call(P, K, Site)) :-
    maplist(final_argument, Descs0, Args),
    pos_call_site(Args, Site).
final(or(A0, B0), K, or(A, B)) :- final_list(A0, K, A), final_list(B0, K, B).
final(findall(G0, none, Then0), K, findall(G, none, Then)) :- !,
    final_list(G0, K, G), final_list(Then0, K, Then).
final(findall(G0, T0, Then0), K, findall(G, T, Then)) :-
    final_list(G0, K, G), numbers(T0, K, T), final_list(Then0, K, Then).
final(bagof(G0, T0, D0, Then0), K, bagof(G, T, D, Then)) :-
    final_list(G0, K, G), numbers(T0, K, T), numbers(D0, K, D), final_list(Then0, K, Then).

final_argument(fresh(Vs), fresh(Ns)) :- !, numbers(Vs, 0, Ns).
final_argument(Vs, Ns) :- numbers(Vs, 0, Ns).

numbers(Vs, K, Ns) :- maplist(number_of_k(K), Vs, Ns0), sort(Ns0, Ns).

number_of_k(K, V, N) :- number_of(V, K, N).

number_of(v(_, S), _, S) :- !.
number_of(tmp(I), K, N) :- !, N is 128 - K + I.
number_of(N, _, N).

% ---------------------------------------------------------------------------------------
% Sharing: the instructions, over variable numbers, that domain_sharing.pl evaluates:
%   false, amgu(X, Vs), bind(X, Vs), ground(Vs), share(Share, Vs), call(Pred, K, Args),
%   or(Is1, Is2), findall(Is, TVs, Then), bagof(Is, TVs, WVs, LVs)
% in steps sstep(New, Instrs, Live): New the numbers a step gives to variables met for
% the first time (free and independent of the rest until the step binds them), Live the
% numbers still in use after it, or `all` when none dies there. bind(X, Vs) is amgu(X, Vs)
% for an X still free and unaliased (a head argument, or a variable no instruction has
% named since it was new), which sh_bind_fresh/4 does exactly and without a closure;
% fcall(Fresh, Call) is a call whose arguments at the positions Fresh are such a variable
% alone (sh_call/5).

sh_simplify_list(Ns, Is) :-
    foldl([N, I0, I1]>>(sh_simplify(N, Is1), append(I0, Is1, I1)), Ns, [], Is0),
    ( memberchk(false, Is0) -> Is = [false] ; Is = Is0 ).

sh_simplify(false, [false]).
sh_simplify(eq([X], Vs), Is) :-
    ( Vs == [X] -> Is = [] ; Is = [amgu(X, Vs)] ).
sh_simplify(ground(Vs), Is) :-
    ( Vs == [] -> Is = [] ; Is = [ground(Vs)] ).
sh_simplify(share(Vs), Is) :-
    ( Vs == [] -> Is = [] ; Is = [share(Vs)] ).
sh_simplify(call(P, K, ArgVs, Plain), [call(P, K, ArgVs-Plain, K)]).
sh_simplify(or(A, B), Is) :-
    sh_simplify_list(A, IA), sh_simplify_list(B, IB),
    (   IA == [false] -> Is = IB
    ;   IB == [false] -> Is = IA
    ;   IA == [], IB == [] -> Is = []
    ;   Is = [or(IA, IB)]
    ).
sh_simplify(findall(G, TVs, Then), Is) :-
    sh_simplify_list(G, IG), sh_simplify_list(Then, IThen),
    (   IG == [false] -> Is = IThen                % no solution: the list is []
    ;   IThen == [] -> Is = []
    ;   Is = [findall(IG, TVs, IThen)]
    ).
sh_simplify(bagof_sh(G, TVs, WVs, LVs), Is) :-
    sh_simplify_list(G, IG),
    (   IG == [false] -> Is = [false]              % bagof/3 fails without solutions
    ;   Is = [bagof(IG, TVs, WVs, LVs)]
    ).

sh_final_step(Share, N, step(Is0, Kills, News, U), sstep(News, Is, Live)) :-
    sh_final_list(Is0, Share, Is),
    (   Kills == []
    ->  Live = all
    ;   Top is N - 1,
        numlist_(0, Top, Args),
        append(Args, U, Live0),
        sort(Live0, Live)
    ).

sh_final_list(Is0, Share, Is) :- maplist(sh_final(Share), Is0, Is).

sh_final(_, false, false).
sh_final(_, amgu(X, Vs), amgu(N, Ns)) :- number_of(X, 0, N), numbers(Vs, 0, Ns).
sh_final(_, ground(Vs), ground(Ns)) :- numbers(Vs, 0, Ns).
sh_final(Share, share(Vs), share(Share, Ns)) :- numbers(Vs, 0, Ns).
sh_final(_, call(P, K, ArgVs-Plain, _), pcall(Plain, call(P, K, Args))) :-
    maplist([Vs, Ns]>>numbers(Vs, 0, Ns), ArgVs, Args).
sh_final(Share, or(A0, B0), or(A, B)) :-
    sh_final_list(A0, Share, A), sh_final_list(B0, Share, B).
sh_final(Share, findall(G0, T0, Then0), findall(G, T, Then)) :-
    sh_final_list(G0, Share, G), numbers(T0, 0, T), sh_final_list(Then0, Share, Then).
sh_final(Share, bagof(G0, T0, W0, L0), bagof(G, T, W, L)) :-
    sh_final_list(G0, Share, G), numbers(T0, 0, T), numbers(W0, 0, W), numbers(L0, 0, L).

numlist_(L, H, Xs) :- ( H < L -> Xs = [] ; numlist(L, H, Xs) ).

% fresh_bindings(+Steps0, -Steps): amgu(X, Vs) becomes bind(X, Vs) where X, the variable
% bound to the whole term (never one of Vs: X = f(Y) does not bind Y to X), has been named by no
% instruction since the clause's entry or the step that made it new; pcall(Plain, Call)
% becomes fcall(Fresh, Call), Fresh the positions of the arguments that are a fresh variable alone.
% Touched: the numbers named so far, an ordset.
fresh_bindings(Steps0, Steps) :-
    foldl(fresh_step, Steps0, Steps, [], _).

fresh_step(sstep(New, Is0, Live), sstep(New, Is, Live), T0, T) :-
    ord_subtract(T0, New, T1),
    fresh_list(Is0, Is, T1, T).

fresh_list([], [], T, T).
fresh_list([I0|Is0], [I|Is], T0, T) :-
    fresh_instr(I0, I, T0, T1),
    fresh_list(Is0, Is, T1, T).

fresh_instr(amgu(X, Vs), I, T0, T) :- !,
    (   \+ ord_memberchk(X, T0), \+ ord_memberchk(X, Vs) -> I = bind(X, Vs) ; I = amgu(X, Vs) ),
    sort([X|Vs], XVs),
    ord_union(T0, XVs, T).
fresh_instr(or(A0, B0), or(A, B), T0, T) :- !,
    fresh_list(A0, A, T0, TA), fresh_list(B0, B, T0, TB), ord_union(TA, TB, T).
fresh_instr(findall(G0, TVs, Then0), findall(G, TVs, Then), T0, T) :- !,
    fresh_list(G0, G, T0, TG), fresh_list(Then0, Then, T0, TT),
    ( is_list(TVs) -> Ts = TVs ; Ts = [] ),
    ord_union([TG, TT, Ts], T).
fresh_instr(bagof(G0, TVs, WVs, LVs), bagof(G, TVs, WVs, LVs), T0, T) :- !,
    fresh_list(G0, G, T0, TG), ord_union([TG, TVs, WVs, LVs], T).
fresh_instr(pcall(Plain, call(P, K, Args)), I, T0, T) :- !,
    findall(J, ( member(J, Plain), nth1(J, Args, [V]), \+ ord_memberchk(V, T0) ), Fresh),
    ( Fresh == [] -> I = call(P, K, Args) ; I = fcall(Fresh, call(P, K, Args)) ),
    instr_vars(I, Vs),
    ord_union(T0, Vs, T).
fresh_instr(I, I, T0, T) :-
    instr_vars(I, Vs),
    ord_union(T0, Vs, T).

instr_vars(false, []).
instr_vars(ground(Vs), Vs).
instr_vars(share(_, Vs), Vs).
instr_vars(call(_, _, Args), Vs) :- ord_union(Args, Vs).
instr_vars(fcall(_, Call), Vs) :- instr_vars(Call, Vs).
