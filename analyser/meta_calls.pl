% Meta-calls through a known closure. A call of library maplist/2..5 or foldl/4..6 whose
% closure is known when the clause is read becomes a call of a predicate of its own,
% written here as the library defines them with the closure put in:
%   aux(CV, [], ...).   aux(CV, [X|Xs], ...) :- call(Closure, X, ...), aux(CV, Xs, ...).
% CV are the closure's variables, so the closure keeps its link to the clause. These
% predicates are analysed with the file's own and not printed.

:- module(analyser_meta_calls, [gnd_expand_meta/4, gnd_aux_key/1]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(pairs)).
:- use_module(library(assoc)).
:- use_module(abstract, [gnd_clause_key/3]).

:- thread_local aux_count/1.               % the predicates made for this file so far

%!  gnd_expand_meta(+Items0, +Uses, +Module, -Items) is det.
%   Items0 with each such call replaced by a call of its own predicate, whose clauses
%   are added at the end. A maplist or foldl that the file defines, or imports by name
%   from a module other than library(apply) (Uses: the reader's uses(Path, Imports)),
%   is that one and is left alone.
gnd_expand_meta(Items0, Uses, Mod, Items) :-
    retractall(aux_count(_)),
    assertz(aux_count(0)),
    findall(K, ( member(clause((H :- _), _, _), Items0), gnd_clause_key(H, Mod, K) ), Ks1),
    findall(N/A, ( member(uses(Path, Imps), Uses), is_list(Imps),
                   \+ ( atom(Path), file_base_name(Path, 'apply.pl') ),
                   member(N/A, Imps), memberchk(N, [maplist, foldl, include, exclude, partition,
                                                    convlist]) ), Ks2),
    append(Ks1, Ks2, Ks0),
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
expand_body(G0, Local, Mod, File, Line, G, A0, A) :-
    filter_call(G0, Local, Mod, Closure, Args), !,
    functor(G0, Kind, _),
    filter_predicate(Kind, Closure, Args, File, Line, G, A0, A).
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
    aux_name(Name),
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

aux_name(Name) :-
    retract(aux_count(K)),
    K1 is K + 1,
    assertz(aux_count(K1)),
    format(atom(Name), '$gnd_aux_~d', [K]).

% include/3, exclude/3, partition/4 and convlist/3 of library(apply) with a closure known
% in the clause, written as the library behaves: the closure's bindings stay, in the
% element kept and in the one dropped.
%   aux(CV, [], [], ...).
%   aux(CV, [X|Xs], R, ...) :- ( call(Closure, X) -> R = [X|R1] ; R = R1 ), aux(CV, Xs, R1, ...).
filter_call(G, Local, Mod, Closure, Args) :-
    compound(G),
    compound_name_arguments(G, Name, [Closure|Args]),
    length(Args, N),
    A is N + 1,
    memberchk(Name/A, [include/3, exclude/3, partition/4, convlist/3]),
    nonvar(Closure),
    ( Closure = _:C -> nonvar(C), callable(C) ; callable(Closure) ),
    gnd_clause_key(G, Mod, Key),
    \+ get_assoc(Key, Local, _).

filter_predicate(Kind, Closure, Args, File, Line, Call, [Base, Step|A], A) :-
    aux_name(Name),
    term_variables(Closure, CVs),
    copy_term(CVs-Closure, HVs-HC),
    length(Args, NA),
    length(Empties, NA), maplist(=([]), Empties),
    length(Outs, NA), length(Rests, NA),       % the list and the outputs at the step
    Outs = [[X|Xs]|Os], Rests = [Xs|Rs],
    filter_branches(Kind, HC, X, Os, Rs, Cond, Then, Else),
    append(HVs, Empties, BaseArgs),
    append(HVs, Outs, StepArgs),
    append(HVs, Rests, RecArgs),
    append(CVs, Args, CallArgs),
    BaseHead =.. [Name|BaseArgs],
    StepHead =.. [Name|StepArgs],
    Rec =.. [Name|RecArgs],
    Base = clause((BaseHead :- true), File, Line),
    Step = clause((StepHead :- ( Cond -> Then ; Else ), Rec), File, Line),
    Call =.. [Name|CallArgs].

filter_branches(include, HC, X, [R], [R1], call(HC, X), R = [X|R1], R = R1).
filter_branches(exclude, HC, X, [R], [R1], call(HC, X), R = R1, R = [X|R1]).
filter_branches(partition, HC, X, [I, E], [I1, E1], call(HC, X),
                (I = [X|I1], E = E1), (I = I1, E = [X|E1])).
filter_branches(convlist, HC, X, [O], [O1], call(HC, X, Y), O = [Y|O1], O = O1).

%!  gnd_aux_key(+Key) is semidet.  Key is one of the predicates made here.
gnd_aux_key(_:N/_) :- !, atom(N), sub_atom(N, 0, _, _, '$gnd_aux_').
gnd_aux_key(N/_) :- atom(N), sub_atom(N, 0, _, _, '$gnd_aux_').
