% The set-sharing domain over library(bdds_sharing): a predicate's value is the family of
% sharing groups among its argument positions on success (variable i-1 for argument i),
% the union of its clauses' values, each projected onto the head. Each clause starts with
% its head arguments and its variables free and independent (one group each), as a
% goal-independent analysis does. Evaluates the sharing code abstract.pl compiles.

:- module(analyser_domain_sharing,
          [ gnd_sharing_start/1,         % -Share
            gnd_sharing_top/2,           % +Arity, -S
            gnd_sharing_result/4         % +S, +Arity, +Ground0, -Result
          ]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(bdds_sharing)).
:- use_module(abstract, [gnd_callees/2]).

% The domain as analyser_fixpoint calls it.
:- public domain_eval/3, domain_join/3, domain_equal/2, domain_prepare/2.

%!  gnd_sharing_start(-Share) is det.
%   The value that a goal whose variables may share is applied as (a call of a
%   predicate of one argument about which nothing is known), made once a run.
gnd_sharing_start(Share) :-
    sh_top([0], Share).

%!  gnd_sharing_top(+Arity, -S) is det.  No information: any sharing among the arguments.
gnd_sharing_top(A, S) :-
    args(A, Args),
    sh_top(Args, S).

domain_join(S0, S1, S) :- sh_join(S0, S1, S).

domain_equal(S0, S1) :- sh_equal(S0, S1).

%   domain_eval(+Code, +Values, -S): Code is fixed(Arity, S), an imported value, or
%   pc(Arity, Clauses), each clause top (no information) or code(Steps).
domain_eval(fixed(_, S), _, S).
domain_eval(pc(A, Codes), Fs, S) :-
    sh_bottom(S0),
    foldl(eval_clause(Fs, A), Codes, S0, S).
domain_eval(cached(A, Entries), Fs, S) :-
    sh_bottom(S0),
    foldl(eval_cached(Fs, A), Entries, S0, S).

%   domain_prepare(+Code, -Prepared): the code of a predicate that the fixpoint evaluates
%   round after round. Each clause keeps its last value beside the values of the
%   predicates it calls, and is evaluated again only when one of those has changed.
domain_prepare(pc(A, Codes), cached(A, Entries)) :- !,
    maplist(cache_entry(A), Codes, Entries).
domain_prepare(Code, Code).

cache_entry(A, Code0, clause(Code, Callees, last(none, 0))) :-
    gnd_callees(Code0, Callees),
    live_code(A, Code0, Code).

eval_cached(Fs, A, clause(Code, Callees, Last), Acc, S) :-
    maplist(value_of(Fs), Callees, Values),
    (   arg(1, Last, Values0), Values0 == Values
    ->  arg(2, Last, C)
    ;   sh_bottom(B),
        eval_clause(Fs, A, Code, B, C),
        nb_setarg(1, Last, Values),
        nb_setarg(2, Last, C)
    ),
    sh_join(Acc, C, S).

value_of(Fs, P, V) :- arg(P, Fs, V).

eval_clause(_, A, top, Acc, S) :- A > 127, !,  % no value has room for it: shown as no information
    S = Acc.
eval_clause(_, A, top, Acc, S) :- !,
    gnd_sharing_top(A, T),
    sh_join(Acc, T, S).
eval_clause(Fs, A, code(Steps), Acc, S) :- !,
    live_code(A, code(Steps), Code),
    eval_clause(Fs, A, Code, Acc, S).
eval_clause(Fs, A, live([lstep(New, Is, Dead)|Steps]), Acc, S) :-
    args(A, Args),
    append(Args, New, Vars),
    sh_init(Vars, S0),
    eval_step_body(Is, Dead, Fs, S0, S1),
    eval_steps(Steps, Fs, S1, S2),
    (   S2 == 0
    ->  S = Acc
    ;   sh_join(Acc, S2, S)
    ).

eval_steps([], _, S, S).
eval_steps([lstep(New, Is, Dead)|Steps], Fs, S0, S) :-
    (   S0 == 0
    ->  S = 0
    ;   ( New == [] -> S1 = S0 ; sh_extend(New, S0, S1) ),
        eval_step_body(Is, Dead, Fs, S1, S2),
        eval_steps(Steps, Fs, S2, S)
    ).

eval_step_body(Is, Dead, Fs, S0, S) :-
    eval_list(Is, Fs, S0, S1),
    (   ( Dead == [] ; S1 == 0 )
    ->  S = S1
    ;   sh_forget(Dead, S1, S)
    ).

eval_list([], _, S, S).
eval_list([I|Is], Fs, S0, S) :-
    eval(I, Fs, S0, S1),
    ( S1 == 0 -> S = 0 ; eval_list(Is, Fs, S1, S) ).

eval(false, _, _, S) :- sh_bottom(S).
eval(forget(Vs), _, S0, S) :- sh_forget(Vs, S0, S).
eval(amgu(X, Ts), _, S0, S) :- sh_amgu(X, Ts, S0, S).
eval(famgu(X, Ts, Fresh), _, S0, S) :- sh_amgu(X, Ts, Fresh, S0, S).
eval(fshare(Vs, Fresh), _, S0, S) :- sh_share(Vs, Fresh, S0, S).
eval(bind(X, Ts), _, S0, S) :- sh_bind_fresh(X, Ts, S0, S).
eval(ground(Vs), _, S0, S) :- foldl(ground_var, Vs, S0, S).
eval(share(_, Vs), _, S0, S) :- sh_share(Vs, S0, S).
eval(call(P, _, Args), Fs, S0, S) :-
    arg(P, Fs, C),
    sh_call(C, Args, S0, S).
eval(fcall(Fresh, call(P, _, Args)), Fs, S0, S) :-
    arg(P, Fs, C),
    sh_call(C, Args, Fresh, S0, S).
eval(or(A, B), Fs, S0, S) :-
    eval_list(A, Fs, S0, SA),
    eval_list(B, Fs, S0, SB),
    sh_join(SA, SB, S).
% The goal's bindings do not last; the list is ground when every solution grounds the
% template.
eval(findall(G, TVs, Then), Fs, S0, S) :-
    eval_list(G, Fs, S0, SG),
    (   all_ground(SG, TVs)
    ->  eval_list(Then, Fs, S0, S)
    ;   S = S0
    ).
eval(bagof(G, TVs, WVs, LVs), Fs, S0, S) :-
    eval_list(G, Fs, S0, SG),
    (   SG == 0
    ->  S = 0
    ;   sh_ground_vars(SG, WVs, GW),
        ( all_ground(SG, TVs) -> append(GW, LVs, Gr) ; Gr = GW ),
        foldl(ground_var, Gr, S0, S1),
        append(WVs, LVs, Sh0), sort(Sh0, Sh),
        sh_share(Sh, S1, S)
    ).

% live_code(+Arity, +Code, -Live): code(Steps) as live(Steps), each step
% lstep(New, Instrs, Dead) with Dead the variables that leave every group after it: those
% in use that do not live on, and after the last step every variable but the head's, so
% that the clause's value is over its head. Only the variables that the clause has made
% new and not yet let go can be in a group, so letting go of those few is the
% projection, without going over the other numbers. Inside a step whose variables do
% not all live on, forget(Dead) follows the instruction after which the variables Dead
% are no longer needed (and begins a branch of a disjunction for those only the other
% branch needs), when a closure may come after it: a variable that died still sits in
% the groups it shared, and every closure over them would drag it along. Exact, since a
% unification does not look at the variables it does not name.
live_code(A, code(Steps0), live(Steps)) :- !,
    args(A, Args),
    live_steps(Steps0, Args, Args, Steps1),
    foldl(fresh_step, Steps1, Steps, [], _).
live_code(_, Code, Code).

% fresh_step(+Step0, -Step, +Named0, -Named): an amgu(X, Ts) or share(_, Ts) some of whose
% Ts no instruction has named since they were new (each still in no group but its own
% singleton) becomes famgu(X, Ts, Fresh) or fshare(Ts, Fresh), which close over the
% groups of the others alone (sh_amgu/5, sh_share/4). Named: the numbers named so far.
fresh_step(lstep(New0, Is0, Dead), lstep(New0, Is, Dead), T0, T) :-
    sort(New0, New),
    ord_subtract(T0, New, T1),
    fresh_list(Is0, Is, T1, T).

fresh_list([], [], T, T).
fresh_list([I0|Is0], [I|Is], T0, T) :-
    fresh_instr(I0, I, T0, T1),
    fresh_list(Is0, Is, T1, T).

fresh_instr(amgu(X, Ts0), I, T0, T) :- !,
    sort(Ts0, Ts),
    ord_subtract(Ts, T0, F0), ord_del_element(F0, X, F),
    ( F == [] -> I = amgu(X, Ts) ; I = famgu(X, Ts, F) ),
    ord_union(T0, Ts, T1),
    ord_add_element(T1, X, T).
fresh_instr(share(S, Vs0), I, T0, T) :- !,
    sort(Vs0, Vs),
    ord_subtract(Vs, T0, F),
    ( F == [] -> I = share(S, Vs0) ; I = fshare(Vs, F) ),
    ord_union(T0, Vs, T).
fresh_instr(or(A0, B0), or(A, B), T0, T) :- !,
    fresh_list(A0, A, T0, TA), fresh_list(B0, B, T0, TB), ord_union(TA, TB, T).
fresh_instr(findall(G0, TVs, Then0), findall(G, TVs, Then), T0, T) :- !,
    fresh_list(G0, G, T0, TG), fresh_list(Then0, Then, T0, TT),
    list_vars(TVs, Ts),
    ord_union([TG, TT, Ts], T).
fresh_instr(bagof(G0, TVs, WVs, LVs), bagof(G, TVs, WVs, LVs), T0, T) :- !,
    fresh_list(G0, G, T0, TG),
    maplist(list_vars, [TVs, WVs, LVs], [Ts, Ws, Ls]),
    ord_union([TG, Ts, Ws, Ls], T).
fresh_instr(I, I, T0, T) :-
    leaf_vars(I, Vs0, _),
    sort(Vs0, Vs),
    ord_union(T0, Vs, T).

live_steps([], _, _, []).
live_steps([sstep(New0, Is0, Live)|Steps0], Args, InUse0, [lstep(New0, Is, Dead)|Steps]) :-
    sort(New0, New),
    ord_union(InUse0, New, InUse1),
    (   Live == all
    ->  Is = Is0, Keep = InUse1
    ;   live_list(Is0, Live, Is, _, _), Keep = Live
    ),
    ( Steps0 == [] -> ord_intersection(Keep, Args, InUse) ; ord_intersection(Keep, InUse1, InUse) ),
    ord_subtract(InUse1, InUse, Dead),
    live_steps(Steps0, Args, InUse, Steps).

% live_list(+Is0, +Out, -Is, -In, -Costly): Out the variables needed after the list,
% In those needed before it; Costly is true when some instruction of it may close.
live_list([], Out, [], Out, false).
live_list([I0|Is0], Out, Is, In, Costly) :-
    live_list(Is0, Out, Is1, After, Costly1),
    live_instr(I0, After, I, Vs, Costly0),
    ord_union(After, Vs, In),
    (   Costly1 == true, ord_subtract(Vs, After, Dead), Dead \== []
    ->  Is = [I, forget(Dead)|Is1]
    ;   Is = [I|Is1]
    ),
    ( ( Costly0 == true ; Costly1 == true ) -> Costly = true ; Costly = false ).

% live_instr(+I0, +After, -I, -Vs, -Costly): Vs the variables I0 needs, with After.
live_instr(or(A0, B0), After, or(A, B), Vs, Costly) :- !,
    live_list(A0, After, A1, InA, CA),
    live_list(B0, After, B1, InB, CB),
    branch_start(A1, InA, InB, CA, A),
    branch_start(B1, InB, InA, CB, B),
    ord_union(InA, InB, Vs),
    ( ( CA == true ; CB == true ) -> Costly = true ; Costly = false ).
live_instr(findall(G0, TVs, Then0), After, findall(G, TVs, Then), Vs, Costly) :- !,
    list_vars(TVs, Ts),
    ord_union(After, Ts, OutG),
    live_list(G0, OutG, G, InG, CG),
    live_list(Then0, After, Then, InT, CT),
    ord_union(InG, InT, Vs),
    ( ( CG == true ; CT == true ) -> Costly = true ; Costly = false ).
live_instr(bagof(G0, TVs, WVs, LVs), After, bagof(G, TVs, WVs, LVs), Vs, true) :- !,
    maplist(list_vars, [TVs, WVs, LVs], [Ts, Ws, Ls]),
    ord_union([After, Ts, Ws, Ls], OutG),
    live_list(G0, OutG, G, Vs, _).
live_instr(I, _, I, Vs, Costly) :-
    leaf_vars(I, Vs0, Costly),
    sort(Vs0, Vs).

% The variables needed at the start of one branch but by the other branch only.
branch_start(Is, In, InOther, Costly, Is1) :-
    (   Costly == true, ord_subtract(InOther, In, Dead), Dead \== []
    ->  Is1 = [forget(Dead)|Is]
    ;   Is1 = Is
    ).

leaf_vars(false, [], false).
leaf_vars(bind(X, Ts), [X|Ts], false).
leaf_vars(ground(Vs), Vs, false).
leaf_vars(forget(_), [], false).
leaf_vars(amgu(X, Ts), [X|Ts], Costly) :- ( Ts == [] -> Costly = false ; Costly = true ).
leaf_vars(share(_, Vs), Vs, true).
leaf_vars(call(_, _, Args), Vs, true) :- append(Args, Vs).
leaf_vars(fcall(_, call(_, _, Args)), Vs, true) :- append(Args, Vs).

list_vars(Vs0, Vs) :- ( is_list(Vs0) -> sort(Vs0, Vs) ; Vs = [] ).

all_ground(S, Vs) :-
    sh_ground_vars(S, Vs, G),
    length(Vs, N), length(G, N).

ground_var(V, S0, S) :- sh_amgu(V, [], S0, S).

ground_arg(I, S0, S) :- V is I - 1, sh_amgu(V, [], S0, S).

args(A, Args) :- Top is A - 1, numlist_(0, Top, Args).

%!  gnd_sharing_result(+S, +Arity, +Ground0, -Result) is det.
%   Result = sharing(Groups, Ground, Independent): S's groups over argument positions
%   counted from 1, without those that hold an argument of Ground0 (arguments another
%   domain proves ground), the arguments in no group, and the pairs I-J (I < J, neither
%   ground) in no common group; Groups is `all` when every set of five or more
%   arguments that are not ground is a group (nothing is known of them).
gnd_sharing_result(S0, A, Ground0, sharing(Groups, Ground, Indep)) :-
    foldl(ground_arg, Ground0, S0, S),
    args(A, Args),
    sh_ground_vars(S, Args, GVs),
    maplist(succ, GVs, Ground),
    subtract(Args, GVs, Free),
    (   length(Free, NF), NF >= 5,
        gnd_sharing_top(A, T0), foldl(ground_var, GVs, T0, T), T == S
    ->  Groups = all
    ;   sh_groups(S, Gs0),
        maplist(maplist(succ), Gs0, Groups)
    ),
    findall(I-J, ( append(_, [X|Ys], Free), member(Y, Ys),
                   sh_independent(S, X, Y), succ(X, I), succ(Y, J) ), Indep).

numlist_(L, H, Xs) :- ( H < L -> Xs = [] ; numlist(L, H, Xs) ).
