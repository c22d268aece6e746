% The analyser's output: a line per predicate with the arguments ground on success and a
% note for what is not a closed predicate, its paths with --paths, the reports on
% standard error as FILE:LINE: message, and the --stats line.

:- module(analyser_output, [gnd_print_analysis/3]).
:- use_module(library(lists)).
:- use_module(library(bdds)).
:- use_module(domain_pos, [gnd_ground_args/3]).

%!  gnd_print_analysis(+Opts, +File, +Analysis) is det.
%   Analysis as gnd_analyse_file/3 gives it; Opts may hold paths and stats.
gnd_print_analysis(Opts, File, analysis(_, Preds, Diags, stats(TR, TA, NC, It))) :-
    forall(member(diag(DF, DL, Msg), Diags),
           format(user_error, "~w:~w: ~w~n", [DF, DL, Msg])),
    forall(member(P, Preds), print_pred(Opts, P)),
    flush_output,
    (   memberchk(stats, Opts)
    ->  length(Preds, NP),
        format(user_error, "% ~w: ~d predicates, ~d clauses, ~d rounds, read ~3f s, analysis ~3f s (CPU)~n",
               [File, NP, NC, It, TR, TA])
    ;   true
    ).

print_pred(Opts, pred(Key, A, F, Info)) :-
    gnd_ground_args(F, A, Args),
    note(Info, F, A, Note),
    key_text(Key, Text),
    format("~w: ground on success: ~w~w~n", [Text, Args, Note]),
    (   memberchk(paths, Opts)
    ->  print_paths(Info, F, A)
    ;   true
    ).

key_text(M:N/A, T) :- !, format(atom(T), '~q:~q/~d', [M, N, A]).
key_text(N/A, T) :- format(atom(T), '~q/~d', [N, A]).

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
