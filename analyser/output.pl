% The analyser's output: in text, a line per predicate with the arguments ground on
% success (Pos) or its sharing groups, ground arguments and independent pairs (sharing),
% and a note for what is not a closed predicate, its paths with --paths; in Prolog, one
% fact analysis(Module:Name/Arity, Facts) a predicate. The reports go to standard error
% as FILE:LINE: message, and so does the --stats line.

:- module(analyser_output, [gnd_print_analysis/3]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(bdds)).
:- use_module(library(bdds_pos), [pos_paths/2]).
:- use_module(domain_pos, [gnd_ground_args/3]).
:- use_module(domain_sharing, [gnd_sharing_result/4]).

%!  gnd_print_analysis(+Opts, +File, +Analysis) is det.
%   Analysis as gnd_analyse_file/3 gives it; Opts may hold paths, stats, domain(D)
%   (pos, sharing or both) and format(F) (text or prolog).
gnd_print_analysis(Opts, File, analysis(M, Preds, Diags, stats(TR, TA, NC, It))) :-
    forall(member(diag(DF, DL, Msg), Diags),
           format(user_error, "~w:~w: ~w~n", [DF, DL, Msg])),
    ( memberchk(domain(D), Opts) -> true ; D = pos ),
    (   memberchk(format(prolog), Opts)
    ->  forall(member(P, Preds), print_fact(D, M, P))
    ;   forall(member(P, Preds), print_pred(D, Opts, P))
    ),
    flush_output,
    (   memberchk(stats, Opts)
    ->  length(Preds, NP),
        format(user_error, "% ~w: ~d predicates, ~d clauses, ~d rounds, read ~3f s, analysis ~3f s (CPU)~n",
               [File, NP, NC, It, TR, TA])
    ;   true
    ).

print_pred(pos, Opts, P) :-
    print_pos(Opts, P).
print_pred(sharing, _, P) :-
    print_sharing(P, []).
print_pred(both, Opts, pred(Key, A, both(F, S), Info0)) :-
    domain_info(Info0, pos, InfoP),
    domain_info(Info0, sharing, InfoS),
    print_pos(Opts, pred(Key, A, F, InfoP)),
    gnd_ground_args(F, A, Ground),
    print_sharing(pred(Key, A, S, InfoS), Ground).

% The part of a predicate's note that belongs to one domain.
domain_info(open(Ks, both(F, S)), D, open(Ks, L)) :- !, ( D == pos -> L = F ; L = S ).
domain_info(Info, _, Info).

print_pos(Opts, pred(Key, A, F, Info)) :-
    gnd_ground_args(F, A, Args),
    note(Info, F, A, Note),
    key_text(Key, Text),
    format("~w: ground on success: ~w~w~n", [Text, Args, Note]),
    (   memberchk(paths, Opts)
    ->  print_paths(Info, F, A)
    ;   true
    ).

print_sharing(pred(Key, A, S, Info), Ground0) :-
    key_text(Key, Text),
    (   Info == too_wide
    ->  format("~w: sharing: all (arity above 127: not analysed)~n", [Text])
    ;   gnd_sharing_result(S, A, Ground0, sharing(Groups, Ground, Indep)),
        sharing_note(Info, S, Note),
        format("~w: sharing: ~w; ground: ~w; independent: ~w~w~n",
               [Text, Groups, Ground, Indep, Note])
    ).

sharing_note(closed, 0, ' (never succeeds)') :- !.
sharing_note(open(Kinds, _), _, Note) :- !,
    atomic_list_concat(Kinds, ', ', K),
    format(atom(Note), ' (~w)', [K]).
sharing_note(_, _, '').

% analysis(Module:Name/Arity, Facts), written so that read/1 gives it back.
print_fact(D, M, pred(Key, A, V, Info)) :-
    ( Key = KM:N/_ -> true ; KM = M, Key = N/_ ),
    facts(D, A, V, Info, Facts0),
    (   Info = open(Kinds, _) -> append(Facts0, [open(Kinds)], Facts)
    ;   Info == too_wide -> append(Facts0, [too_wide], Facts)
    ;   Facts = Facts0
    ),
    key_text(KM:N/A, Text),
    format("analysis(~w,~q).~n", [Text, Facts]).

facts(pos, A, F, _, [ground(G), paths(Ps)]) :-
    gnd_ground_args(F, A, G),
    signed_paths(F, Ps).
facts(sharing, A, S, Info, Facts) :-
    sharing_facts(A, S, Info, [], Facts).
facts(both, A, both(F, S), Info, [ground(G), paths(Ps)|Sh]) :-
    gnd_ground_args(F, A, G0),
    signed_paths(F, Ps),
    sharing_facts(A, S, Info, G0, [ground(G)|Sh]).

sharing_facts(_, _, too_wide, G, [ground(G), sharing(all), independent([])]) :- !.
sharing_facts(A, S, _, G0, [ground(G), sharing(Groups), independent(I)]) :-
    gnd_sharing_result(S, A, G0, sharing(Groups, G, I)).

% Pos paths with argument positions from 1, negative where the argument is not ground.
signed_paths(F, Ps) :-
    pos_paths(F, Ps0),
    maplist(maplist([V-B, P]>>( B =:= 1 -> P is V + 1 ; P is -(V + 1) )), Ps0, Ps).

% Name/Arity as writeq would write it where every operator is known, so that it reads
% back wherever it is read: an operator or a symbol atom in parentheses, `(#=)/2`.
key_text(M:N/A, T) :- !,
    operand_text(M, MT), operand_text(N, NT),
    format(atom(T), '~w:~w/~d', [MT, NT, A]).
key_text(N/A, T) :-
    operand_text(N, NT),
    format(atom(T), '~w/~d', [NT, A]).

operand_text(N, T) :-
    format(atom(Q), '~q', [N]),
    (   atom(N), ( current_op(_, _, N) ; symbol_atom(Q) ; memberchk(N, [!, ;, '|']) )
    ->  format(atom(T), '(~w)', [Q])
    ;   T = Q
    ).

symbol_atom(Q) :-
    atom_chars(Q, Cs),
    Cs \== [],
    forall(member(C, Cs), sub_atom('#$&*+-./:<=>?@^~\\', _, 1, _, C)).

note(closed, 0, _, ' (never succeeds)') :- !.
note(closed, _, _, '') :- !.
note(too_wide, _, _, ' (arity above 127: not analysed)') :- !.
note(open(Kinds, Local), _, A, Note) :-
    atomic_list_concat(Kinds, ', ', K),
    (   Local == 0
    ->  format(atom(Note), ' (~w; no success from this file\'s clauses)', [K])
    ;   gnd_ground_args(Local, A, Args),
        format(atom(Note), ' (~w; this file\'s clauses alone: ~w)', [K, Args])
    ).

print_paths(too_wide, _, _) :- !.
print_paths(_, F, A) :-
    (   F =< 1
    ->  bdd_print(F), nl
    ;   Max is A - 1,
        bdd_rename_apart(F, Max, 1, G),         % argument numbers from 1
        bdd_print(G)
    ),
    flush_output.
