% The analysis of one source file: its items read (reader.pl), meta-calls through known
% closures expanded (meta_calls.pl), its predicates collected in source order, their
% clauses compiled (abstract.pl, builtins.pl), calls into other modules given the
% functions of what they reach (imports.pl), and the fixpoint solved over the call graph
% (fixpoint.pl) in the Pos domain (domain_pos.pl). Dynamic and multifile predicates,
% whose clauses are not all in this file, give their callers no information (true).

:- module(analyser_analysis,
          [ gnd_analyse_file/2,          % +File, -Analysis
            gnd_analyse_file/3,          % +File, -Analysis, +Options
            gnd_analyse_source/2,        % +Source, -Analysis
            gnd_analyse_program/3,       % +Files, -Program, +Options
            gnd_program_file/3           % +Program, +File, -Analysis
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
:- use_module(meta_calls).
:- use_module(imports).
:- use_module(fixpoint).
:- reexport(domain_pos, [gnd_ground_args/3]).   % +F, +Arity, -Args
:- use_module(domain_sharing).
:- use_module(library(option)).

%!  gnd_analyse_file(+File, -Analysis) is det.
%!  gnd_analyse_file(+File, -Analysis, +Options) is det.
%   Analysis = analysis(Module, Preds, Diags, Stats). Preds in source order, each
%   pred(Key, Arity, F, Info): F the function callers use; Info is `closed`,
%   open(Kinds, LocalF) for dynamic or multifile predicates (LocalF from this file's
%   clauses alone) or too_wide (arity above 127). Diags are diag(File, Line, Message).
%   Stats = stats(ReadSeconds, AnalyseSeconds, Clauses, Iterations). The functions stay
%   valid until the next analysis (it begins with pos_reset/0); run the analysis and
%   whatever reads its functions in one pos_session/1, so that other threads' analyses
%   wait for it. The state of a run is the thread's own. Options: imports(Bool),
%   default true: a call that is not to this file's predicates nor a modelled built-in
%   takes the function of the predicate it reaches in a used or autoloaded module whose
%   source can be found, analysed once per analysis; otherwise it gives no information.
%   keep_modules(true): the store and the modules analysed by the analyses before, in
%   this session, are kept and reused (the files of one command); domain(D), D one of
%   pos (the default), sharing or both.
gnd_analyse_file(File, Analysis) :-
    gnd_analyse_file(File, Analysis, [imports(true)]).

gnd_analyse_file(File, analysis(M, Preds, Diags, stats(TR, TA, NC, It)), Opts) :-
    statistics(cputime, T0),
    (   shared_module_opts(Opts, IOpts),
        absolute_file_name(File, Path, [access(read), file_errors(fail)]),
        gnd_module_analysis(Path, IOpts, analysis(M, Preds, Diags, stats(_, _, NC, It)))
    ->  statistics(cputime, T1), T2 = T1             % analysed already, for an importer
    ;   gnd_read_source(File, Source),
        statistics(cputime, T1),
        ( memberchk(keep_modules(true), Opts) -> begin_file ; begin_run ),
        header_source(Source, Header),
        reader_garbage,
        analyse(Source, Opts, Analysis),
        Analysis = analysis(M, Preds, Diags, stats(_, _, NC, It)),
        statistics(cputime, T2),
        (   shared_module_opts(Opts, IOpts), M \== user
        ->  absolute_file_name(File, Path, [access(read)]),
            gnd_record_module(import_analysis, Path, Header, Analysis, IOpts)
        ;   true
        )
    ),
    TR is T1 - T0, TA is T2 - T1.

% A large file's reading leaves the stack nearly full of garbage, which SWI-Prolog may
% meet by doubling the stack rather than collecting (a million facts: 512 MB instead of
% 256 MB); one collection here keeps the analysis in the space the items need.
reader_garbage :-
    statistics(globalused, Used),
    (   Used > 64_000_000
    ->  garbage_collect
    ;   true
    ).

% What keeping a module's analysis reads of its source, so that the items of the file
% are not held while it is analysed.
header_source(source(M, Items, _), source(M, Header, [])) :-
    include([I]>>( I = exports(_) ; I = reexports(_, _) ), Items, Header).

% A module file that one file of a command imports and another names is analysed once:
% with one domain, imports and the modules kept, its analysis for the command is the
% one for its importers, which are given these options.
shared_module_opts(Opts, [domain(D)|Opts1]) :-
    memberchk(keep_modules(true), Opts),
    memberchk(imports(true), Opts),
    ( memberchk(domain(D), Opts) -> true ; D = pos ),
    D \== both,
    select_option(domain(_), Opts, Opts1, pos).

%!  gnd_analyse_program(+Files, -Program, +Options) is det.
%   Files, none of them a module, analysed as one program, as loading them together
%   would: their clauses all go to one module (user), so a predicate that several define
%   has all their clauses, and a call in one reaches a predicate another defines. Options
%   as for gnd_analyse_file/3. gnd_program_file/3 gives each file's part.
gnd_analyse_program(Files, program(Analysis, Parts), Opts) :-
    foldl(read_part, Files, Sources, Parts, carry([], [], [], [], []), _),
    foldl(join_source, Sources, source(user, [], [])-[], source(user, RevItems, _)-RevDiags),
    append(RevItems, Items), append(RevDiags, Diags),
    reader_garbage,
    statistics(cputime, T0),
    ( memberchk(keep_modules(true), Opts) -> begin_file ; begin_run ),
    analyse(source(user, Items, Diags), Opts, Analysis),
    statistics(cputime, T1),
    TA is T1 - T0,
    nb_setval(gnd_program_time, TA).

% Each file is read with what the files before it leave in force (operators, flags,
% expansion hooks), as loading them in this order would.
read_part(File, Source, part(Path, Keys, Files, TR, NC), Carry0, Carry) :-
    absolute_file_name(File, Path, [access(read)]),
    statistics(cputime, T0),
    gnd_read_source(File, Carry0, Source, Carry),
    statistics(cputime, T1),
    TR is T1 - T0,
    Source = source(_, Items, _),
    part_keys(Items, _, Ks0),
    list_to_set(Ks0, Keys),
    part_files(Items, Path, Fs0),
    sort([Path|Fs0], Files),
    aggregate_all(count, member(clause(_, _, _), Items), NC).

% A key a run of items of one predicate, and a file a run of items of one file: what is
% kept of a table of a million facts is not a copy of it.
part_keys([], _, []).
part_keys([I|Is], Prev, Ks) :-
    (   item_head(I, H)
    ->  (   same_pred(H, Prev)
        ->  part_keys(Is, Prev, Ks)
        ;   gnd_clause_key(H, user, K),
            Ks = [K|Ks1],
            part_keys(Is, H, Ks1)
        )
    ;   part_keys(Is, Prev, Ks)
    ).

part_files([], _, []).
part_files([I|Is], Prev, Fs) :-
    (   item_file(I, F), F \== Prev
    ->  Fs = [F|Fs1], part_files(Is, F, Fs1)
    ;   part_files(Is, Prev, Fs)
    ).

item_head(clause((H :- _), _, _), H).
item_head(decl(_, H, _, _), H).

item_file(clause(_, F, _), F).
item_file(decl(_, _, F, _), F) :- F \== none.
item_file(unread(_, F, _), F).

join_source(source(_, Items, Diags), source(M, Is0, _)-Ds0, source(M, [Items|Is0], [])-[Diags|Ds0]).

%!  gnd_program_file(+Program, +File, -Analysis) is det.
%   The part of a program analysed by gnd_analyse_program/3 that File defines, in its
%   own order, with the reports about it (those of the program as a whole with the
%   first file) and its reading time; the program's analysis time goes with the first.
gnd_program_file(program(analysis(M, Preds, Diags, stats(_, _, _, It)), Parts), File,
                 analysis(M, FPreds, FDiags, stats(TR, TA, NC, It))) :-
    absolute_file_name(File, Path, [access(read)]),
    memberchk(part(Path, Keys, Files, TR, NC), Parts),
    Parts = [part(First, _, _, _, _)|_],
    findall(K-P, ( member(P, Preds), P = pred(K, _, _, _) ), KPs),
    list_to_assoc_last(KPs, ByKey),
    findall(P, ( member(K, Keys), get_assoc(K, ByKey, P) ), FPreds),
    (   Path == First
    ->  findall(D, ( member(D, Diags), D = diag(DF, _, _),
                     \+ ( member(part(P2, _, Fs2, _, _), Parts), P2 \== First,
                          memberchk(DF, Fs2) ) ), FDiags),
        nb_getval(gnd_program_time, TA)
    ;   findall(D, ( member(D, Diags), D = diag(DF, _, _), memberchk(DF, Files) ), FDiags),
        TA = 0
    ).

list_to_assoc_last(KPs, Assoc) :-
    empty_assoc(A0),
    foldl([K-V, B0, B]>>put_assoc(K, B0, V, B), KPs, A0, Assoc).

%!  gnd_analyse_source(+Source, -Analysis) is det.
%   The analysis of what gnd_read_source/2 gave, without imports.
gnd_analyse_source(Source, Analysis) :-
    begin_run,
    analyse(Source, [imports(false)], Analysis).

:- thread_local ext_slot/5, ext_none/2, ext_count/2, solved/1.    % state of this thread's run

begin_run :-
    pos_reset,
    gnd_imports_reset,
    begin_file.

begin_file :-
    retractall(ext_slot(_, _, _, _, _)),
    retractall(ext_none(_, _)),
    retractall(ext_count(_, _)),
    retractall(solved(_)),
    assertz(solved(0)).

% A number for each domain's fixpoint in the run, which keys its imported functions.
next_solve(Aid) :-
    retract(solved(Aid0)),
    Aid is Aid0 + 1,
    assertz(solved(Aid)).


% With domain(both) in Opts each domain is solved in turn over the same predicates and
% a predicate's values are both(PosF, SharingS).
analyse(source(Mod, Items0, ReadDiags), Opts0, analysis(Mod, Preds, Diags, stats(0, 0, NC, It))) :-
    take_out(header_item, Items0, Header, Items),
    include([I]>>(I = uses(_, _)), Header, Uses),
    (   memberchk(imports(true), Opts0)
    ->  expand_meta(Items, Uses, Mod, Items2)
    ;   Items2 = Items
    ),
    collect_preds(Items2, Mod, Table, Order),
    ( memberchk(domain(Dom), Opts0) -> true ; Dom = pos ),
    ( Dom == both -> Doms = [pos, sharing] ; Doms = [Dom] ),
    foldl(solve_domain(Opts0, Mod, Uses, Table, Order), Doms, Solved, []-0, CDiags-It),
    Solved = [s(_, _, NC)|_],
    results(Order, Solved, Preds0),
    exclude(aux_pred, Preds0, Preds),
    append(ReadDiags, CDiags, Diags).

header_item(uses(_, _)).
header_item(exports(_)).
header_item(reexports(_, _)).

% take_out(:Class, +List, -Taken, -Rest): the elements of List of Class and the others,
% in order. Rest shares List's cells after the last element taken (a million facts
% after a few directives are not copied).
:- meta_predicate take_out(1, +, -, -).

take_out(Class, List, Taken, Rest) :-
    last_taken(List, Class, 0, 0, N),
    take_out(N, List, Class, Taken, Rest).

last_taken([], _, _, N, N).
last_taken([X|Xs], Class, K0, N0, N) :-
    K is K0 + 1,
    ( call(Class, X) -> N1 = K ; N1 = N0 ),
    last_taken(Xs, Class, K, N1, N).

take_out(0, List, _, [], List) :- !.
take_out(N, [X|Xs], Class, Taken, Rest) :-
    (   call(Class, X)
    ->  Taken = [X|Taken1], Rest = Rest1
    ;   Taken = Taken1, Rest = [X|Rest1]
    ),
    N1 is N - 1,
    take_out(N1, Xs, Class, Taken1, Rest1).

% The library maplist and foldl calls expanded (meta_calls.pl). Facts and declarations
% have nothing to expand: only the rules are shown to it, with one fact a run of facts
% of one predicate (the file's own keys are all it reads of them), and the facts are
% kept as they are, the list shared after the last rule.
expand_meta(Items, Uses, Mod, Items2) :-
    last_taken(Items, rule_item, 0, 0, N),
    rules_and_heads(N, Items, _, Rules, Reps),
    length(Rules, NR),
    length(Reps, NF),
    append(Rules, Reps, Shown),
    gnd_expand_meta(Shown, Uses, Mod, Expanded),
    length(RulesOut, NR),
    append(RulesOut, Rest, Expanded),
    length(RepsOut, NF),
    append(RepsOut, Aux, Rest),
    merge_rules(N, Items, RulesOut, Merged),
    (   Aux == []
    ->  Items2 = Merged
    ;   append(Merged, Aux, Items2)
    ).

% The first N items' rules, and a fact a run of one predicate among all the items.
rules_and_heads(N, Items, Prev, Rules, Reps) :-
    (   Items == []
    ->  Rules = [], Reps = []
    ;   Items = [I|Is],
        N1 is N - 1,
        (   N > 0, rule_item(I)
        ->  Rules = [I|Rules1], rules_and_heads(N1, Is, Prev, Rules1, Reps)
        ;   I = clause((H :- _), _, _), \+ same_pred(H, Prev)
        ->  Reps = [I|Reps1], rules_and_heads(N1, Is, H, Rules, Reps1)
        ;   rules_and_heads(N1, Is, Prev, Rules, Reps)
        )
    ).

% The items with the first N's rules replaced by their expansions, in order.
merge_rules(0, Items, [], Items) :- !.
merge_rules(N, [I|Is], Rules, [I1|Is1]) :-
    (   rule_item(I)
    ->  Rules = [I1|Rules1]
    ;   I1 = I, Rules1 = Rules
    ),
    N1 is N - 1,
    merge_rules(N1, Is, Rules1, Is1).

rule_item(clause((_ :- B), _, _)) :- B \== true.

% Heads of one predicate, told apart without making its key.
same_pred(H, P) :-
    (   nonvar(H), H = M:H1
    ->  nonvar(P), P = M1:P1, M1 == M, same_pred(H1, P1)
    ;   callable(H), callable(P), P \= _:_,
        functor(H, N, A), functor(P, N, A)
    ).

% A predicate named [] (not an atom) is the file's own.
aux_pred(pred(K, _, _, _)) :-
    ( K = _:N/_ -> true ; K = N/_ ),
    atom(N),
    gnd_aux_key(K).

% One domain's fixpoint: s(Domain, Values, Clauses). A compile report that an earlier
% domain has made is not repeated.
solve_domain(Opts0, Mod, Uses, Table, Order, D, s(D, Fs, NC), Diags0-It0, Diags-It) :-
    select_option(domain(_), Opts0, Opts1, pos),
    Opts = [domain(D)|Opts1],
    next_solve(Aid),
    length(Order, NP),
    Ctx = ctx(Aid, Uses, Opts, NP),
    compile_domain(D, CD),
    compile_preds(Order, CD, rt(Table, Ctx), Mod, Compiled0, CompileDiags, NC),
    findall(I-fixed(A, F), ext_slot(Aid, _, I, A, F), Ext0),
    keysort(Ext0, Ext), pairs_values(Ext, Fixed),
    append(Compiled0, Fixed, Compiled),
    length(Compiled, NT),
    Clauses =.. [cls|Compiled],
    length(Zeros, NT), maplist(=(0), Zeros),    % bottom, in both domains
    Fs =.. [fs|Zeros],
    graph(Compiled, Graph),
    gnd_sccs(NT, Graph, Sccs),
    domain_module(D, DM),
    gnd_solve(DM, Clauses, Fs, Graph, Sccs, It1),
    It is It0 + It1,
    retractall(ext_slot(Aid, _, _, _, _)),
    retractall(ext_none(Aid, _)),
    retractall(ext_count(Aid, _)),
    subtract(CompileDiags, Diags0, New),
    append(Diags0, New, Diags).

domain_module(pos, analyser_domain_pos).
domain_module(sharing, analyser_domain_sharing).

compile_domain(pos, pos).
compile_domain(sharing, sharing(Share)) :- gnd_sharing_start(Share).

domain_top(pos, _, 1).
domain_top(sharing, A, S) :- ( A > 127 -> S = none ; gnd_sharing_top(A, S) ).


% The functions of the modules a call reaches, analysed as this file is.
import_function(ctx(_, Uses, Opts, _), Key, F) :-
    gnd_import_function(import_analysis, Uses, Opts, Key, F).

import_analysis(Source, Opts, Analysis) :-
    analyse(Source, Opts, Analysis).

% A slot after this file's predicates for each imported function a call uses.
ext_index(ctx(Aid, _, _, NP), Key, A, F, I) :-
    (   ext_slot(Aid, Key, I, _, _)
    ->  true
    ;   ( retract(ext_count(Aid, K)) -> true ; K = 0 ),
        K1 is K + 1,
        assertz(ext_count(Aid, K1)),
        I is NP + K1,
        assertz(ext_slot(Aid, Key, I, A, F))
    ).

% ---------------------------------------------------------------------------------------
% Predicates in order of first appearance, with their clauses and declarations:
% Order is a list of e(Key, Index, Arity, Kinds, cls(N, Clauses)), N the number of
% clauses, Table a hash table from Key to p(Index, Arity, Kinds). Runs of items of one
% predicate are grouped by a stable sort, so the cost is that of a sort and not of a
% lookup per item in a tree; a run is a length of the item list, not a copy.

collect_preds(Items0, Mod, Table, Order) :-
    take_out(unread_item, Items0, Unread, Items),
    ht_new(Table),
    maplist(put_unread(Table), Unread),
    runs(Items, Mod, 0, Keyed),
    keysort(Keyed, Sorted),
    group_pairs_by_key(Sorted, Groups),
    maplist([Key-Group, First-(Key-Group)]>>(Group = [First-_|_]), Groups, ByFirst0),
    keysort(ByFirst0, ByFirst),
    pairs_values(ByFirst, InOrder),
    foldl(entry(Table), InOrder, Order, 1, _).

unread_item(unread(_, _, _)).
unread_item(unread_all(_, _)).

runs([], _, _, []).
runs([I|Is], Mod, N0, [Key-(N-run([I|Is], Len))|Runs]) :-
    N is N0 + 1,
    item_head(I, H),
    gnd_clause_key(H, Mod, Key),
    run_length(Is, H, 1, Len, Rest),
    runs(Rest, Mod, N, Runs).

run_length(Is, H, L0, L, Rest) :-
    (   Is = [I|Is1], item_head(I, H1), same_pred(H1, H)
    ->  L1 is L0 + 1, run_length(Is1, H, L1, L, Rest)
    ;   L = L0, Rest = Is
    ).

put_unread(Table, unread(N, _, _)) :- ht_put(Table, unread(N), true).
put_unread(Table, unread_all(_, _)) :- ht_put(Table, unread_all, true).

% A clause not read may belong to a predicate named N, or to any (an include not found).
maybe_unread(Table, N) :-
    (   ht_get(Table, unread_all, _) -> true ; ht_get(Table, unread(N), _) ).

entry(Table, Key-Group, e(Key, I, A, Kinds, cls(NCl, Cls)), I, I1) :-
    I1 is I + 1,
    ( Key = _:_/A -> true ; Key = _/A ),
    group_items(Group, _, Kinds00, 0, NCl, 0, NF, Kept),
    (   Key = _:_, \+ memberchk(multifile, Kinds00)  % another module's: a hook, as a rule
    ->  append(Kinds00, [multifile], Kinds0)
    ;   Kinds0 = Kinds00
    ),
    (   ( Key = _:N/_ -> true ; Key = N/_ ),
        maybe_unread(Table, N)
    ->  append(Kinds0, ['a clause not read'], Kinds1)
    ;   Kinds1 = Kinds0
    ),
    list_to_set(Kinds1, Kinds),
    (   A > 127
    ->  ( Kept = [C|_] -> Cls = [C] ; Cls = [] )
    ;   distinct_facts(NF, Kept, Cls)
    ),
    ht_put(Table, Key, p(I, A, Kinds)).

% The kinds of the declarations of a predicate's runs, its number of clauses and of facts,
% and its clauses as c(Clause, File, Line) in order, less the facts whose head is ground
% and of the shape of the fact kept before it (a table of a million facts keeps a few).
group_items([], _, [], N, N, F, F, []).
group_items([_-run(Items, Len)|Runs], Last0, Kinds, N0, N, F0, F, Kept) :-
    run_items(Len, Items, Last0, Last, Kinds, Kinds1, N0, N1, F0, F1, Kept, Kept1),
    group_items(Runs, Last, Kinds1, N1, N, F1, F, Kept1).

run_items(0, _, Last, Last, K, K, N, N, F, F, C, C) :- !.
run_items(Len, [I|Is], Last0, Last, K0, K, N0, N, F0, F, C0, C) :-
    Len1 is Len - 1,
    (   I = decl(Kind, _, _, _)
    ->  K0 = [Kind|K1], Last1 = Last0, N1 = N0, F1 = F0, C0 = C1
    ;   I = clause(Cl, File, Line),
        K1 = K0, N1 is N0 + 1,
        (   Cl = (H :- B), B == true
        ->  F1 is F0 + 1,
            (   nonvar(Last0), same_ground_shape(H, Last0)
            ->  Last1 = Last0, C0 = C1
            ;   Last1 = H, C0 = [c(Cl, File, Line)|C1]
            )
        ;   F1 = F0, Last1 = Last0, C0 = [c(Cl, File, Line)|C1]
        )
    ),
    run_items(Len1, Is, Last1, Last, K1, K, N1, N, F1, F, C1, C).

% Both ground, of one shape (see shape/2); no term is made.
same_ground_shape(A, B) :-
    (   atomic(A)
    ->  atomic(B)
    ;   compound(A), compound(B),
        compound_name_arity(A, N, Ar), compound_name_arity(B, N, Ar),
        same_ground_args(Ar, A, B)
    ).

same_ground_args(I, A, B) :-
    (   I =:= 0
    ->  true
    ;   arg(I, A, X), arg(I, B, Y),
        same_ground_shape(X, Y),
        I1 is I - 1,
        same_ground_args(I1, A, B)
    ).

% resolve(+Table, +Key, -R): what a call of Key in a clause body may use. Key is
% import(Key) when the call reaches no predicate of this file and no modelled built-in.
resolve(rt(_, Ctx), import(Key), R) :- !,
    Ctx = ctx(Aid, _, _, _),
    (   ext_slot(Aid, Key, I, A, _)              % a call of Key met before
    ->  R = pred(I, A)
    ;   ext_none(Aid, Key)
    ->  R = none
    ;   ( Key = _/A0 -> A = A0 ; Key = _:_/A ),
        (   A =< 127,
            import_function(Ctx, Key, F),
            F \== 1                              % Pos: no information
        ->  ext_index(Ctx, Key, A, F, I),
            R = pred(I, A)
        ;   assertz(ext_none(Aid, Key)),
            R = none
        )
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

compile_preds(Order, D, Table, Mod, Compiled, Diags, NC) :-
    foldl(compile_pred(D, Table, Mod), Order, Compiled, []-0, RevDiags-NC),
    reverse(RevDiags, Diags0),
    append(Diags0, Diags1),
    Diags = Diags1.

compile_pred(D, Table, Mod, e(Key, _, A, _, cls(NCl, Cls)), pc(A, Codes), D0-N0, [Ds|D0]-N) :-
    N is N0 + NCl,
    (   A > 127
    ->  Codes = [top],
        (   Cls = [c(_, File, Line)|_]
        ->  format(atom(Msg), '~q: arity above 127 cannot be analysed: no information (true)',
                   [Key]),
            Ds = [diag(File, Line, Msg)]
        ;   Ds = []
        )
    ;   foldl(compile_clause(D, Table, Mod, Key), Cls, Codes, [], RevDs),
        reverse(RevDs, Ds)
    ).

% Facts whose heads differ only in their constants compile to the same code, and a
% join of equal values is that value: one of them stands for all (a table of a million
% facts is compiled and evaluated as the few shapes it has). NF is the number of facts
% of the predicate, of which Cls holds the first of each shape at least.
distinct_facts(NF, Cls, Cls1) :-
    (   NF >= 2
    ->  partition([c(C, _, _)]>>(C = (_ :- B), B == true), Cls, Facts, Rules),
        maplist(fact_shape, Facts, Keyed),
        sort(1, @<, Keyed, Unique),
        pairs_values(Unique, Facts1),
        append(Facts1, Rules, Cls1)
    ;   Cls1 = Cls
    ).

fact_shape(c(C, F, L), Shape-c(C, F, L)) :-
    C = (H :- _),
    shape(H, Shape0),
    copy_term(Shape0, Shape),
    numbervars(Shape, 0, _).

shape(T, S) :-
    (   var(T) -> S = T
    ;   atomic(T) -> S = []                      % ground either way
    ;   compound_name_arguments(T, N, As), maplist(shape, As, Ss),
        compound_name_arguments(S, N, Ss)
    ).

compile_clause(Dom, Table, Mod, Key, c(C, File, Line), Code, D0, D) :-
    catch(gnd_compile_clause(Dom, C, Mod, resolve(Table), Code0), E, true),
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

results(Order, Solved, Preds) :-
    maplist(result(Solved), Order, Preds).

% F is the value of one domain, or both(PosF, SharingS).
result(Solved, e(Key, I, A, Kinds, _), pred(Key, A, F, Info)) :-
    maplist(domain_result(I, A, Kinds), Solved, Fs, Locals, [Info0|_]),
    values(Fs, F),
    (   Info0 = open(Ks, _)
    ->  values(Locals, Local), Info = open(Ks, Local)
    ;   Info = Info0
    ).

values([F], F) :- !.
values([F, S], both(F, S)).

domain_result(I, A, Kinds, s(D, Fs, _), F, F0, Info) :-
    arg(I, Fs, F0),
    (   A > 127
    ->  domain_top(D, A, F), Info = too_wide
    ;   Kinds == []
    ->  F = F0, Info = closed
    ;   domain_top(D, A, F), reverse(Kinds, Ks), Info = open(Ks, F0)
    ).
