% Pos groundness analysis of one source file over library(bdds_pos). A predicate's function
% has variable i-1 for "argument i is ground on success"; it is the disjunction of its
% clauses' functions, each projected onto the head. The call graph's strongly connected
% components are solved callees first; inside a component every predicate starts at
% false and is recomputed until no function changes, which is a test of equal integers
% because the store is canonical. Dynamic and multifile predicates, whose clauses are not
% all in this file, give their callers no information (true).

:- module(gnd_analyse,
          [ gnd_analyse_file/2,          % +File, -Analysis
            gnd_analyse_file/3,          % +File, -Analysis, +Options
            gnd_analyse_source/2,        % +Source, -Analysis
            gnd_ground_args/3            % +F, +Arity, -Args
          ]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(pairs)).
:- use_module(library(assoc)).
:- use_module(library(hashtable)).
:- use_module(library(bdds_pos)).
:- use_module(reader).
:- use_module(abstract).

%!  gnd_analyse_file(+File, -Analysis) is det.
%!  gnd_analyse_file(+File, -Analysis, +Options) is det.
%   Analysis = analysis(Module, Preds, Diags, Stats). Preds in source order, each
%   pred(Key, Arity, F, Info): F the function callers use; Info is `closed`,
%   open(Kinds, LocalF) for dynamic or multifile predicates (LocalF from this file's
%   clauses alone) or too_wide (arity above 127). Diags are diag(File, Line, Message).
%   Stats = stats(ReadSeconds, AnalyseSeconds, Clauses, Iterations). The functions stay
%   valid until the next analysis (it begins with pos_reset/0). Options: imports(Bool),
%   default true: a call that is not to this file's predicates nor a modelled built-in
%   takes the function of the predicate it reaches in a used or autoloaded module whose
%   source can be found, analysed once per analysis; otherwise it gives no information.
gnd_analyse_file(File, Analysis) :-
    gnd_analyse_file(File, Analysis, [imports(true)]).

gnd_analyse_file(File, analysis(M, Preds, Diags, stats(TR, TA, NC, It)), Opts) :-
    statistics(cputime, T0),
    gnd_read_source(File, Source),
    statistics(cputime, T1),
    begin_run,
    analyse(Source, Opts, analysis(M, Preds, Diags, stats(_, _, NC, It))),
    statistics(cputime, T2),
    TR is T1 - T0, TA is T2 - T1.

%!  gnd_analyse_source(+Source, -Analysis) is det.
%   The analysis of what gnd_read_source/2 gave, without imports.
gnd_analyse_source(Source, Analysis) :-
    begin_run,
    analyse(Source, [imports(false)], Analysis).

:- dynamic module_done/4, in_progress/1, ext_slot/5.

begin_run :-
    pos_reset,
    retractall(module_done(_, _, _, _)),
    retractall(in_progress(_)),
    retractall(ext_slot(_, _, _, _, _)).

analyse(source(Mod, Items0, ReadDiags), Opts, analysis(Mod, Preds, Diags, stats(0, 0, NC, It))) :-
    partition([I]>>(I = uses(_, _)), Items0, Uses, Items1),
    exclude([I]>>(I = exports(_) ; I = reexports(_, _)), Items1, Items),
    flag(gnd_analysis, Aid, Aid + 1),
    (   memberchk(imports(true), Opts)
    ->  expand_meta(Items, Mod, Items2)
    ;   Items2 = Items
    ),
    collect_preds(Items2, Mod, Table, Order),
    length(Order, NP),
    Ctx = ctx(Aid, Uses, Opts, NP),
    compile_preds(Order, rt(Table, Ctx), Mod, Compiled0, CompileDiags, NC),
    findall(I-fixed(A, F), ext_slot(Aid, _, I, A, F), Ext0),
    keysort(Ext0, Ext), pairs_values(Ext, Fixed),
    append(Compiled0, Fixed, Compiled),
    length(Compiled, NT),
    Clauses =.. [cls|Compiled],
    length(Zeros, NT), maplist(=(0), Zeros),
    Fs =.. [fs|Zeros],
    graph(Compiled, Graph),
    sccs(NT, Graph, Sccs),
    foldl(solve(Clauses, Fs, Graph), Sccs, 0, It),
    retractall(ext_slot(Aid, _, _, _, _)),
    results(Order, Fs, Preds0),
    exclude([pred(K, _, _, _)]>>aux_key(K), Preds0, Preds),
    append(ReadDiags, CompileDiags, Diags).

% ---------------------------------------------------------------------------------------
% Meta-calls through a known closure. A call of library maplist/2..5 or foldl/4..6 whose
% closure is known when the clause is read becomes a call of a predicate of its own,
% written here as the library defines them with the closure put in:
%   aux(CV, [], ...).   aux(CV, [X|Xs], ...) :- call(Closure, X, ...), aux(CV, Xs, ...).
% CV are the closure's variables, so the closure keeps its link to the clause. These
% predicates are analysed with the file's own and not printed.

expand_meta(Items0, Mod, Items) :-
    findall(K, ( member(clause((H :- _), _, _), Items0), gnd_clause_key(H, Mod, K) ), Ks0),
    sort(Ks0, Ks),
    pairs_keys_values(KVs, Ks, Ks),
    list_to_assoc(KVs, Local),
    foldl(expand_item(Local, Mod), Items0, Items1, Aux, []),
    append(Items1, Aux, Items).

expand_item(Local, Mod, clause((H :- B0), File, Line), clause((H :- B), File, Line), A0, A) :- !,
    expand_body(B0, Local, Mod, File, Line, B, A0, A).
expand_item(_, _, Item, Item, A, A).

expand_body(G, _, _, _, _, G, A, A) :- var(G), !.
expand_body(G0, Local, Mod, File, Line, G, A0, A) :-
    control_args(G0, Args0, G, Args), !,
    foldl(expand_arg(Local, Mod, File, Line), Args0, Args, A0, A).
expand_body(G0, Local, Mod, File, Line, G, A0, A) :-
    meta_list_call(G0, Local, Mod, Kind, Closure, Lists, Acc), !,
    aux_predicate(Kind, Closure, Lists, Acc, File, Line, G, A0, A).
expand_body(G, _, _, _, _, G, A, A).

expand_arg(Local, Mod, File, Line, B0, B, A0, A) :-
    expand_body(B0, Local, Mod, File, Line, B, A0, A).

% The goal arguments of control constructs, to be expanded in place.
control_args((A, B), [A, B], (A1, B1), [A1, B1]).
control_args((A ; B), [A, B], (A1 ; B1), [A1, B1]).
control_args((A -> B), [A, B], (A1 -> B1), [A1, B1]).
control_args((A *-> B), [A, B], (A1 *-> B1), [A1, B1]).
control_args(\+ A, [A], \+ A1, [A1]).
control_args(call(A), [A], call(A1), [A1]).
control_args(once(A), [A], once(A1), [A1]).
control_args(ignore(A), [A], ignore(A1), [A1]).
control_args(forall(A, B), [A, B], forall(A1, B1), [A1, B1]).
control_args(findall(T, A, L), [A], findall(T, A1, L), [A1]).
control_args(findall(T, A, L, R), [A], findall(T, A1, L, R), [A1]).
control_args(catch(A, E, B), [A, B], catch(A1, E, B1), [A1, B1]).

meta_list_call(G, Local, Mod, Kind, Closure, Lists, Acc) :-
    compound(G),
    compound_name_arguments(G, Name, [Closure|Rest]),
    memberchk(Name, [maplist, foldl]),
    nonvar(Closure),
    ( Closure = _:C -> nonvar(C), callable(C) ; callable(Closure) ),
    length(Rest, N),
    A is N + 1,
    gnd_clause_key(G, Mod, Key),
    \+ get_assoc(Key, Local, _),
    (   Name == maplist
    ->  between(2, 5, A), Kind = maplist, Lists = Rest, Acc = none
    ;   between(4, 6, A), Kind = foldl,
        append(Lists, [V0, V], Rest), Acc = V0-V
    ).

aux_predicate(Kind, Closure, Lists, Acc, File, Line, Call, [Base, Step|A], A) :-
    flag(gnd_aux, K, K + 1),
    format(atom(Name), '$gnd_aux_~d', [K]),
    term_variables(Closure, CVs),
    copy_term(CVs-Closure, HVs-HC),
    length(Lists, NL),
    length(Empties, NL), maplist(=([]), Empties),
    length(Xs, NL), length(Ts, NL),
    maplist([X, T, [X|T]]>>true, Xs, Ts, Conses),
    (   Kind == maplist
    ->  append([HVs, Empties], BaseArgs),
        append([HVs, Conses], StepArgs),
        append([HVs, Ts], RecArgs),
        append(Xs, [], Extra),
        append([CVs, Lists], CallArgs)
    ;   Acc = V0-V,
        append([HVs, Empties, [W, W]], BaseArgs),
        append([HVs, Conses, [W0, W]], StepArgs),
        append([HVs, Ts, [W1, W]], RecArgs),
        append(Xs, [W0, W1], Extra),
        append([CVs, Lists, [V0, V]], CallArgs)
    ),
    BaseHead =.. [Name|BaseArgs],
    StepHead =.. [Name|StepArgs],
    Rec =.. [Name|RecArgs],
    Body0 =.. [call, HC|Extra],
    Base = clause((BaseHead :- true), File, Line),
    Step = clause((StepHead :- Body0, Rec), File, Line),
    Call =.. [Name|CallArgs].

aux_key(_:N/_) :- !, sub_atom(N, 0, _, _, '$gnd_aux_').
aux_key(N/_) :- sub_atom(N, 0, _, _, '$gnd_aux_').

% ---------------------------------------------------------------------------------------
% Calls into other modules. A module is analysed from its source once per run; while it
% is being analysed, a call back into it gets no information.

import_function(ctx(_, Uses, Opts, _), Key, F) :-
    memberchk(imports(true), Opts),
    (   Key = M:N/A
    ->  module_source(M, Opts),
        module_done(_, M, _, All),
        get_assoc(N/A, All, F)
    ;   Key = N/A,
        (   member(uses(Path, Imp), Uses),
            Path \== unresolved,
            import_allowed(Imp, N/A),
            module_exports(Path, Opts, Exps),
            get_assoc(N/A, Exps, F)
        ->  true
        ;   member(uses(Path, Imp), Uses),           % it may come from a file not found
            \+ import_excluded(Imp, N/A),
            (   Path == unresolved
            ->  true
            ;   module_exports(Path, Opts, Exps),
                get_assoc('$unknown', Exps, _)
            )
        ->  fail
        ;   catch('$find_library'(user, N, A, _, Lib), _, fail),
            absolute_file_name(Lib, Path, [file_type(prolog), access(read), file_errors(fail)]),
            module_exports(Path, Opts, Exps),
            get_assoc(N/A, Exps, F)
        )
    ),
    !.

% A module named M, analysed: one met already, or the file SWI-Prolog has loaded it from,
% or library(M), when that file's module is M.
module_source(M, _) :- module_done(_, M, _, _), !.
module_source(M, Opts) :-
    atom(M),
    (   catch(module_property(M, file(Path)), _, fail)
    ->  true
    ;   absolute_file_name(library(M), Path, [file_type(prolog), access(read), file_errors(fail)])
    ),
    module_exports(Path, Opts, _),
    module_done(Path, M, _, _).

import_allowed(all, _) :- !.
import_allowed(Imp, PI) :- is_list(Imp), memberchk(PI, Imp).

% An import list that certainly does not bring PI.
import_excluded(Imp, PI) :- is_list(Imp), \+ memberchk(PI, Imp), \+ memberchk(_:PI, Imp).
import_excluded(except(L), PI) :- is_list(L), memberchk(PI, L).

module_exports(Path, _, Exps) :- module_done(Path, _, Exps, _), !.
module_exports(Path, _, Exps) :- in_progress(Path), !, empty_assoc(Exps).
module_exports(Path, Opts, Exps) :-
    assertz(in_progress(Path)),
    (   catch(gnd_read_source(Path, Source), _, fail),
        Source = source(M, Items, _),
        catch(analyse(Source, Opts, analysis(_, Preds, _, _)), _, fail)
    ->  findall(K-F, member(pred(K, _, F, _), Preds), AllL),
        (   memberchk(exports(EL), Items)
        ->  foldl(export_pi, EL, PIs0, []),
            sort(PIs0, PIs),
            pairs_keys_values(PVs, PIs, PIs),
            list_to_assoc(PVs, Exported),
            findall(K-F, ( member(K-F, AllL), get_assoc(K, Exported, _) ), OwnL)
        ;   OwnL = AllL                            % not a module: all of it is visible
        ),
        findall(ReL, ( member(reexports(P2, Imp2), Items), P2 \== unresolved,
                       module_exports(P2, Opts, E2), assoc_to_list(E2, L2),
                       include(reexported(Imp2), L2, ReL) ), ReLs),
        (   memberchk(reexports(unresolved, _), Items)
        ->  Unknown = ['$unknown'-1]               % it reexports what cannot be found
        ;   Unknown = []
        ),
        append([Unknown, OwnL|ReLs], ExpL0),
        sort(1, @<, ExpL0, ExpL),                 % one function a predicate
        keyed_assoc(ExpL, Exps),
        keyed_assoc(AllL, All)
    ;   empty_assoc(Exps), empty_assoc(All), M = []
    ),
    retractall(in_progress(Path)),
    assertz(module_done(Path, M, Exps, All)).

reexported(Imp, PI-_) :- import_allowed(Imp, PI).

% Keys are distinct predicates, so the sorted pairs make an assoc directly.
keyed_assoc(Pairs, Assoc) :- keysort(Pairs, Sorted), list_to_assoc(Sorted, Assoc).

export_pi(N/A, [N/A|T], T) :- atom(N), integer(A), !.
export_pi(N//A0, [N/A|T], T) :- atom(N), integer(A0), !, A is A0 + 2.
export_pi(_, T, T).

% A slot after this file's predicates for each imported function a call uses.
ext_index(ctx(Aid, _, _, NP), Key, A, F, I) :-
    (   ext_slot(Aid, Key, I, _, _)
    ->  true
    ;   aggregate_all(count, ext_slot(Aid, _, _, _, _), K),
        I is NP + K + 1,
        assertz(ext_slot(Aid, Key, I, A, F))
    ).

% ---------------------------------------------------------------------------------------
% Predicates in order of first appearance, with their clauses and declarations:
% Order is a list of e(Key, Index, Arity, Kinds, Clauses), Table a hash table from Key to
% p(Index, Arity, Kinds). Items are grouped by a stable sort, so the cost is that of a
% sort and not of a lookup per item in a tree.

collect_preds(Items0, Mod, Table, Order) :-
    partition([I]>>(I = unread(_, _, _) ; I = unread_all(_, _)), Items0, Unread, Items),
    ht_new(Table),
    maplist(put_unread(Table), Unread),
    foldl(keyed(Mod), Items, Keyed, 0, _),
    keysort(Keyed, Sorted),
    group_pairs_by_key(Sorted, Groups),
    maplist([Key-Group, First-(Key-Group)]>>(Group = [First-_|_]), Groups, ByFirst0),
    keysort(ByFirst0, ByFirst),
    pairs_values(ByFirst, InOrder),
    foldl(entry(Table), InOrder, Order, 1, _).

put_unread(Table, unread(N, _, _)) :- ht_put(Table, unread(N), true).
put_unread(Table, unread_all(_, _)) :- ht_put(Table, unread_all, true).

% A clause not read may belong to a predicate named N, or to any (an include not found).
maybe_unread(Table, N) :-
    (   ht_get(Table, unread_all, _) -> true ; ht_get(Table, unread(N), _) ).

keyed(Mod, Item, Key-(N-Item), N0, N) :-
    N is N0 + 1,
    (   Item = clause((H :- _), _, _) -> true
    ;   Item = decl(_, H, _, _)
    ),
    gnd_clause_key(H, Mod, Key).

entry(Table, Key-Group, e(Key, I, A, Kinds, Cls), I, I1) :-
    I1 is I + 1,
    ( Key = _:_/A -> true ; Key = _/A ),
    findall(Kind, member(_-decl(Kind, _, _, _), Group), Kinds0),
    (   ( Key = _:N/_ -> true ; Key = N/_ ),
        maybe_unread(Table, N)
    ->  append(Kinds0, ['a clause not read'], Kinds1)
    ;   Kinds1 = Kinds0
    ),
    list_to_set(Kinds1, Kinds),
    findall(c(C, File, Line), member(_-clause(C, File, Line), Group), Cls),
    ht_put(Table, Key, p(I, A, Kinds)).

% resolve(+Table, +Key, -R): what a call of Key in a clause body may use. Key is
% import(Key) when the call reaches no predicate of this file and no modelled built-in.
resolve(rt(_, Ctx), import(Key), R) :- !,
    (   Key = _/A0 -> A = A0 ; Key = _:_/A ),
    (   A =< 127,
        import_function(Ctx, Key, F),
        F \== 1
    ->  ext_index(Ctx, Key, A, F, I),
        R = pred(I, A)
    ;   R = none
    ).
resolve(rt(Table, _), Key, R) :-
    (   ( Key = _:N/_ -> true ; Key = N/_ ),
        maybe_unread(Table, N)
    ->  R = open
    ;   ht_get(Table, Key, p(I, A, Kinds))
    ->  ( Kinds == [], A =< 127 -> R = pred(I, A) ; R = open )
    ;   R = none
    ).

% ---------------------------------------------------------------------------------------
% Compiled clauses: cl(Code, Arity) with Code = code(Steps) or top (no information).

compile_preds(Order, Table, Mod, Compiled, Diags, NC) :-
    foldl(compile_pred(Table, Mod), Order, Compiled, []-0, RevDiags-NC),
    reverse(RevDiags, Diags0),
    append(Diags0, Diags1),
    Diags = Diags1.

compile_pred(Table, Mod, e(Key, _, A, _, Cls), pc(A, Codes), D0-N0, [Ds|D0]-N) :-
    length(Cls, NCl), N is N0 + NCl,
    (   A > 127
    ->  Codes = [top],
        (   Cls = [c(_, File, Line)|_]
        ->  format(atom(Msg), '~q: arity above 127 cannot be analysed: no information (true)',
                   [Key]),
            Ds = [diag(File, Line, Msg)]
        ;   Ds = []
        )
    ;   foldl(compile_clause(Table, Mod, Key), Cls, Codes, [], RevDs),
        reverse(RevDs, Ds)
    ).

compile_clause(Table, Mod, Key, c(C, File, Line), Code, D0, D) :-
    catch(gnd_compile_clause(C, Mod, resolve(Table), Code0), E, true),
    (   nonvar(E)
    ->  Code = top,
        format(atom(Msg), '~q: clause not analysed (~q): no information (true)', [Key, E]),
        D = [diag(File, Line, Msg)|D0]
    ;   Code0 = limit(Needed)
    ->  Code = top,
        format(atom(Msg), '~q: clause needs ~d BDD variables at once, more than 128: no information (true)',
               [Key, Needed]),
        D = [diag(File, Line, Msg)|D0]
    ;   Code = Code0, D = D0
    ).

graph(Compiled, Graph) :-
    maplist(callees, Compiled, Edges),
    Graph =.. [g|Edges].

callees(fixed(_, _), []).
callees(pc(_, Codes), Cs) :-
    maplist(gnd_callees, Codes, Css), append(Css, Cs0), sort(Cs0, Cs).

% ---------------------------------------------------------------------------------------
% Strongly connected components (Tarjan), callees before callers.

sccs(N, Graph, Sccs) :-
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

% ---------------------------------------------------------------------------------------
% Fixpoint.

solve(Clauses, Fs, Graph, Comp, It0, It) :-
    (   Comp = [P], arg(P, Graph, Callees), \+ memberchk(P, Callees)
    ->  eval_pred(Clauses, Fs, P, F),
        nb_setarg(P, Fs, F),
        It is It0 + 1
    ;   iterate(Comp, Clauses, Fs, It0, It)
    ).

iterate(Comp, Clauses, Fs, It0, It) :-
    foldl(update(Clauses, Fs), Comp, false, Changed),
    It1 is It0 + 1,
    ( Changed == true -> iterate(Comp, Clauses, Fs, It1, It) ; It = It1 ).

update(Clauses, Fs, P, C0, C) :-
    eval_pred(Clauses, Fs, P, F1),
    arg(P, Fs, F0),
    pos_join(F0, F1, F),
    ( pos_equal(F, F0) -> C = C0 ; nb_setarg(P, Fs, F), C = true ).

eval_pred(Clauses, Fs, P, F) :-
    arg(P, Clauses, C),
    eval_code(C, Fs, F).

eval_code(fixed(_, F), _, F).
eval_code(pc(A, Codes), Fs, F) :-
    pos_bottom(F0),
    foldl(eval_clause(Fs, A), Codes, F0, F).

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
    pos_top(T),
    eval_list(G, Fs, T, FG),
    (   entails_all(TVs, FG)
    ->  eval_list(Then, Fs, F0, F)
    ;   F = F0
    ).
eval(bagof(G, TVs, Drop, Then), Fs, F0, F) :-
    pos_top(T),
    eval_list(G, Fs, T, FG),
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

% ---------------------------------------------------------------------------------------

results(Order, Fs, Preds) :-
    maplist(result(Fs), Order, Preds).

result(Fs, e(Key, I, A, Kinds, _), pred(Key, A, F, Info)) :-
    arg(I, Fs, F0),
    (   A > 127
    ->  F = 1, Info = too_wide
    ;   Kinds == []
    ->  F = F0, Info = closed
    ;   F = 1, reverse(Kinds, Ks), Info = open(Ks, F0)
    ).

%!  gnd_ground_args(+F, +Arity, -Args) is det.
%   The arguments (1-based) that F makes ground; all of them when F is false.
gnd_ground_args(F, A, Args) :-
    Top is A - 1,
    numlist_(0, Top, Vs),
    pos_entailed(F, Vs, Ground),
    maplist(succ, Ground, Args).
