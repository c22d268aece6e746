% The fixpoint over a file's call graph, for any domain. The strongly connected
% components are solved callees first; inside a component every predicate starts at the
% domain's bottom and is recomputed until no value changes. A domain is a module with
%   domain_eval(+Code, +Values, -Value)   a predicate's value from its compiled clauses,
%                                         Values the current value of every predicate
%   domain_join(+V0, +V1, -V)             least upper bound
%   domain_equal(+V0, +V1)                the same element of the domain
% and may define
%   domain_prepare(+Code, -Prepared)      the code of a predicate of a recursive
%                                         component, as domain_eval/3 takes it there

:- module(analyser_fixpoint, [gnd_sccs/3, gnd_solve/6]).
:- use_module(library(lists)).
:- use_module(library(apply)).

%!  gnd_sccs(+N, +Graph, -Sccs) is det.
%   Graph is a term whose argument V lists the nodes 1..N that node V calls; Sccs its
%   strongly connected components (lists of nodes), callees before callers (Tarjan).
gnd_sccs(N, Graph, Sccs) :-
    numlist_(1, N, Nodes),
    compound_name_arity(Marks, marks, N),
    foldl(scc_root(Graph, Marks), Nodes, t(0, [], []), t(_, _, RevSccs)),
    reverse(RevSccs, Sccs).

numlist_(L, H, Xs) :- ( H < L -> Xs = [] ; numlist(L, H, Xs) ).

scc_root(Graph, Marks, V, S0, S) :-
    (   arg(V, Marks, M), nonvar(M)
    ->  S = S0
    ;   enter(Graph, Marks, V, S0, S1, Frame),
        walk([Frame], Graph, Marks, S1, S)
    ).

% State t(Counter, Stack, Sccs). Marks has argument V unbound while V is not visited,
% on(Index) while it is on the stack and done once its component is out. The depth-first
% walk keeps its path as a list of frames f(V, Ws, Low) (V's callees still to visit, its
% low-link so far) rather than on Prolog's stack, so a long chain of calls costs no deep
% recursion.
enter(Graph, Marks, V, t(C0, St, Sc), t(C1, [V|St], Sc), f(V, Ws, C0)) :-
    setarg(V, Marks, on(C0)),
    C1 is C0 + 1,
    arg(V, Graph, Ws).

walk([], _, _, S, S).
walk([f(V, Ws, L)|Fs], Graph, Marks, S0, S) :-
    (   Ws = [W|Ws1]
    ->  arg(W, Marks, Mark),
        (   var(Mark)
        ->  enter(Graph, Marks, W, S0, S1, Frame),
            walk([Frame, f(V, Ws1, L)|Fs], Graph, Marks, S1, S)
        ;   ( Mark = on(IW) -> L1 is min(L, IW) ; L1 = L ),
            walk([f(V, Ws1, L1)|Fs], Graph, Marks, S0, S)
        )
    ;   arg(V, Marks, on(IV)),
        S0 = t(C, St, Sc),
        (   L =:= IV
        ->  pop(St, V, Comp, St1, Marks),
            S1 = t(C, St1, [Comp|Sc])
        ;   S1 = S0
        ),
        (   Fs = [f(P, PWs, PL)|Fs1]
        ->  PL1 is min(PL, L),
            walk([f(P, PWs, PL1)|Fs1], Graph, Marks, S1, S)
        ;   S = S1
        )
    ).

pop([W|St], V, [W|Comp], Rest, Marks) :-
    setarg(W, Marks, done),
    (   W == V
    ->  Comp = [], Rest = St
    ;   pop(St, V, Comp, Rest, Marks)
    ).

%!  gnd_solve(+Domain, +Code, !Values, +Graph, +Sccs, -Rounds) is det.
%   Argument P of Code is predicate P's compiled clauses, as Domain evaluates them;
%   argument P of Values, bottom at the start, is set (nb_setarg/3) to its least fixpoint.
%   Rounds counts the evaluations of a component.
gnd_solve(Dom, Clauses, Fs, Graph, Sccs, It) :-
    foldl(solve(Dom, Clauses, Fs, Graph), Sccs, 0, It).

solve(Dom, Clauses, Fs, Graph, Comp, It0, It) :-
    (   Comp = [P], arg(P, Graph, Callees), \+ memberchk(P, Callees)
    ->  eval_pred(Dom, Clauses, Fs, P, F),
        nb_setarg(P, Fs, F),
        It is It0 + 1
    ;   maplist(prepared(Dom, Clauses), Comp, Codes),
        iterate(Dom, Codes, Fs, It0, It)
    ).

prepared(Dom, Clauses, P, P-Code) :-
    arg(P, Clauses, Code0),
    (   current_predicate(Dom:domain_prepare/2)
    ->  Dom:domain_prepare(Code0, Code)
    ;   Code = Code0
    ).

iterate(Dom, Codes, Fs, It0, It) :-
    foldl(update(Dom, Fs), Codes, false, Changed),
    It1 is It0 + 1,
    ( Changed == true -> iterate(Dom, Codes, Fs, It1, It) ; It = It1 ).

update(Dom, Fs, P-Code, C0, C) :-
    Dom:domain_eval(Code, Fs, F1),
    arg(P, Fs, F0),
    Dom:domain_join(F0, F1, F),
    ( Dom:domain_equal(F, F0) -> C = C0 ; nb_setarg(P, Fs, F), C = true ).

eval_pred(Dom, Clauses, Fs, P, F) :-
    arg(P, Clauses, C),
    Dom:domain_eval(C, Fs, F).
