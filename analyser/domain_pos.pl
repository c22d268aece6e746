% The Pos domain over library(bdds_pos): a predicate's value is a Boolean function with
% variable i-1 for "argument i is ground on success", the disjunction of its clauses'
% functions, each projected onto the head. Two values are equal when their references
% are, because the store is canonical. Evaluates the code abstract.pl compiles.

:- module(analyser_domain_pos, [gnd_ground_args/3]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(bdds_pos)).
:- use_module(abstract, [gnd_callees/2]).

% The domain as analyser_fixpoint calls it.
:- public domain_eval/3, domain_join/3, domain_equal/2, domain_prepare/2.

domain_join(F0, F1, F) :- pos_join(F0, F1, F).

domain_equal(F0, F1) :- pos_equal(F0, F1).

%   domain_eval(+Code, +Fs, -F): Code is fixed(Arity, F), an imported function, or
%   pc(Arity, Clauses), each clause top (no information) or code(Steps).
domain_eval(fixed(_, F), _, F).
domain_eval(pc(A, Codes), Fs, F) :-
    pos_bottom(F0),
    foldl(eval_clause(Fs, A), Codes, F0, F).
domain_eval(cached(A, Entries), Fs, F) :-
    pos_bottom(F0),
    foldl(eval_cached(Fs, A), Entries, F0, F).

%   domain_prepare(+Code, -Prepared): the code of a predicate that the fixpoint evaluates
%   round after round. Each clause keeps its last function beside the values of the
%   predicates it calls, and is evaluated again only when one of those has changed.
domain_prepare(pc(A, Codes), cached(A, Entries)) :- !,
    maplist(cache_entry, Codes, Entries).
domain_prepare(Code, Code).

% clause(Code, Callees, Last): Last = last(F, V1, ..., Vn), the clause's function F (none
% before the first evaluation) and the values of its n callees then. Only integers are
% stored with nb_setarg/3: storing a list instead made the 450 files' command collect
% garbage 141 times, not 86.
cache_entry(Code, clause(Code, Callees, Last)) :-
    (   Code = code(Steps)
    ->  foldl(step_callees, Steps, Ps, []),
        sort(Ps, Callees)
    ;   Callees = []
    ),
    Last =.. [last, none|Callees].

% The walk of eval/4's instructions alone (gnd_callees/2 walks the call sites too).
step_callees(step(Is, _), Ps0, Ps) :- foldl(callees, Is, Ps0, Ps).

callees(call(P, _, _), [P|Ps], Ps) :- !.
callees(or(A, B), Ps0, Ps) :- !, foldl(callees, A, Ps0, Ps1), foldl(callees, B, Ps1, Ps).
callees(findall(G, _, T), Ps0, Ps) :- !, foldl(callees, G, Ps0, Ps1), foldl(callees, T, Ps1, Ps).
callees(bagof(G, _, _, T), Ps0, Ps) :- !, foldl(callees, G, Ps0, Ps1), foldl(callees, T, Ps1, Ps).
callees(I, Ps0, Ps) :- leaf(I), !, Ps = Ps0.
callees(I, Ps0, Ps) :- gnd_callees(code([step([I], [])]), Qs), append(Qs, Ps, Ps0).

leaf(false).
leaf(ground(_)).
leaf(iff(_, _)).
leaf(imp(_, _)).
leaf(eqc(_, _)).
leaf(cond(_, _)).

eval_cached(_, _, _, 1, 1) :- !.
eval_cached(Fs, A, clause(Code, Callees, Last), Acc, F) :-
    arg(1, Last, C0),
    (   C0 \== none, unchanged(Callees, 2, Last, Fs)
    ->  C = C0
    ;   eval_clause(Fs, A, Code, 0, C),
        keep_values(Callees, 2, Last, Fs),
        nb_setarg(1, Last, C)
    ),
    pos_join(Acc, C, F).

unchanged([], _, _, _).
unchanged([P|Ps], I, Last, Fs) :-
    arg(I, Last, V0), arg(P, Fs, V), V0 == V,
    I1 is I + 1,
    unchanged(Ps, I1, Last, Fs).

keep_values([], _, _, _).
keep_values([P|Ps], I, Last, Fs) :-
    arg(P, Fs, V), nb_setarg(I, Last, V),
    I1 is I + 1,
    keep_values(Ps, I1, Last, Fs).

eval_clause(_, _, _, 1, 1) :- !.               % nothing can be added to true
eval_clause(_, _, top, _, F) :- !, pos_top(F).
eval_clause(Fs, A, code(Steps), Acc, F) :-
    pos_top(T),
    eval_steps(Steps, Fs, T, F1),
    (   F1 == 0
    ->  F = Acc
    ;   pos_project_below(A, F1, F2),
        pos_join(Acc, F2, F)
    ).

eval_steps([], _, F, F).
eval_steps([step(Is, Kills)|Steps], Fs, F0, F) :-
    eval_list(Is, Fs, F0, F1),
    (   F1 == 0
    ->  F = 0
    ;   pos_forget(Kills, F1, F2),
        eval_steps(Steps, Fs, F2, F)
    ).

eval_list([], _, F, F).
eval_list([I|Is], Fs, F0, F) :-
    eval(I, Fs, F0, F1),
    ( F1 == 0 -> F = 0 ; eval_list(Is, Fs, F1, F) ).

eval(false, _, _, F) :- pos_bottom(F).
eval(ground(Vs), _, F0, F) :- pos_ground(Vs, F0, F).
eval(iff(X, Vs), _, F0, F) :- pos_iff(X, Vs, F0, F).
eval(imp(V1, V2), _, F0, F) :- pos_implies(V1, V2, F0, F).
eval(eqc(V1, V2), _, F0, F) :- pos_equiv(V1, V2, F0, F).
eval(cond(V1, V2), _, F0, F) :-
    (   entails_all(V1, F0)
    ->  pos_ground(V2, F0, F)
    ;   F = F0
    ).
eval(call(P, _, Site), Fs, F0, F) :-
    arg(P, Fs, C),
    pos_apply(Site, C, F0, F).
eval(or(A, B), Fs, F0, F) :-
    eval_list(A, Fs, F0, FA),
    eval_list(B, Fs, F0, FB),
    pos_join(FA, FB, F).
eval(findall(G, TVs, Then), Fs, F0, F) :-
    eval_list(G, Fs, F0, FG),
    (   entails_all(TVs, FG)
    ->  eval_list(Then, Fs, F0, F)
    ;   F = F0
    ).
eval(bagof(G, TVs, Drop, Then), Fs, F0, F) :-
    eval_list(G, Fs, F0, FG),
    (   FG == 0
    ->  F = 0
    ;   pos_forget(Drop, FG, FG1),
        pos_meet(F0, FG1, F1),
        (   entails_all(TVs, FG)
        ->  eval_list(Then, Fs, F1, F)
        ;   F = F1
        )
    ).

entails_all(none, F) :- !, F == 0.
entails_all(Vs, F) :-
    pos_entailed(F, Vs, Vs).

%!  gnd_ground_args(+F, +Arity, -Args) is det.
%   The arguments (1-based) that F makes ground; all of them when F is false.
gnd_ground_args(F, A, Args) :-
    Top is min(A, 128) - 1,  % a predicate wider than the store is TRUE past its width
    numlist_(0, Top, Vs),
    pos_entailed(F, Vs, Ground),
    maplist(succ, Ground, Args).

numlist_(L, H, Xs) :- ( H < L -> Xs = [] ; numlist(L, H, Xs) ).
