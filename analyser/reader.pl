% Reads a Prolog source file the way the compiler would see it, without loading it: the
% clauses in order (DCG rules translated, SSU rules `H => B` read as `H :- B`), the
% dynamic and multifile declarations, and the module name. Operators declared in the file,
% in its module header and in the headers of the modules it uses are applied to a
% temporary module used for reading only and destroyed after, so nothing leaks into the
% reader's own module. `:- include` is followed; `:- if` conditions that are safe to
% evaluate here are, the others take every branch (a superset of the clauses, which the
% analysis treats soundly). What cannot be
% read is reported as diag(File, Line, Message) and skipped. A quasi quotation is read as
% an unknown term, so its syntax need not be loaded. The file's own term_expansion and
% goal_expansion hooks are run on what follows them, in the temporary module; those of
% the files it loads are not run, and what they may rewrite is reported (see below).

:- module(analyser_reader, [gnd_read_source/2, gnd_read_source/4, gnd_module_file/1]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
:- use_module(library(readutil), [read_file_to_string/3]).
:- use_module(library(modules), [in_temporary_module/3]).

%!  gnd_read_source(+File, -Source) is det.
%   Source = source(Module, Items, Diags); Items in source order, each
%   clause(Clause, File, Line) or decl(dynamic|multifile, Head, File, Line) with Head a
%   most general head, possibly Module:Head for another module; unread(Name, File, Line)
%   for a clause that could not be read and may belong to a predicate Name; exports(List)
%   from the module header; uses(Path, Imports) for each file it uses, autoloads or loads
%   (Path = unresolved when it cannot be found), and reexports(Path, Imports) too for
%   each it reexports. Raises
%   existence_error(source_sink, File) when File cannot be opened.
gnd_read_source(File, Source) :-
    gnd_read_source(File, carry([], [], [], [], []), Source, _).

%!  gnd_read_source(+File, +Carry0, -Source, -Carry) is det.
%   As gnd_read_source/2, for the next file of a program of files that are not modules:
%   what one of them leaves in force when it is loaded (its operators, the flags it
%   creates, its expansion hooks with the clauses they may call, the hooks of the files
%   it loads) is in force for the files after it. Carry0 = carry([], [], [], [], []) for
%   the first.
gnd_read_source(File0, Carry0, source(Module, Items, Diags), Carry) :-
    absolute_file_name(File0, File, [access(read), file_errors(fail)]),
    !,
    ( current_prolog_flag(traditional, true) -> DQ = codes ; DQ = string ),
    Carry0 = carry(Ops, Flags, Hooks, HookClauses, Imported),
    compound_name_arguments(Acc, items, [Items, tail(Items)]),   % this reading's own
    in_temporary_module(RM, true,
                        analyser_reader:( carried(RM, Ops, HookClauses),
                                          read_file(File, st{module: user, rm: RM, dq: DQ, ifs: [],
                                                             flags: Flags, acc: Acc, diags: [],
                                                             hooks: Hooks, hook_failed: false,
                                                             imported_hooks: Imported},
                                                    S),
                                          carry_out(S, HookClauses, Carry) )),
    arg(2, Acc, tail([])),                          % the items end here
    reverse(S.diags, Diags),
    Module = S.module.
gnd_read_source(File, _, _, _) :-
    throw(error(existence_error(source_sink, File), _)).

carried(RM, Ops, HookClauses) :-
    forall(member(op(P, T, N), Ops), catch(op(P, T, RM:N), _, true)),
    forall(member(C, HookClauses), scratch_clause(RM, C)).

% Operators the file declared (in user, when it is loaded: global), flags, hooks.
carry_out(S, HookClauses0, carry(Ops, S.flags, S.hooks, HookClauses, S.imported_hooks)) :-
    RM = S.rm,
    findall(op(P, T, N), ( current_op(P, T, RM:N), \+ current_op(P, T, user:N) ), Ops),
    (   S.hooks == []
    ->  HookClauses = []
    ;   items_so_far(S, Items),
        findall(C, member(clause(C, _, _), Items), Cs),
        append(HookClauses0, Cs, HookClauses)
    ).

%!  gnd_module_file(+File) is semidet.
%   File begins with a module header (among its leading directives).
gnd_module_file(File) :-
    catch(setup_call_cleanup(open(File, read, In),
                             ( skip_script_line(In), leading_directives(In, 20, Ds) ),
                             close(In)),
          _, fail),
    memberchk(module(_, _), Ds).

read_file(File, S0, S) :-
    setup_call_cleanup(open(File, read, In),
                       ( skip_script_line(In), read_terms(In, File, S0, S) ),
                       close(In)).

% A first line #!... is skipped, as the loader does.
skip_script_line(In) :-
    (   catch(peek_string(In, 2, Start), _, fail), Start == "#!"
    ->  skip(In, 0'\n)
    ;   true
    ).

% An include from a search-path alias that is not defined here (library(chr) defines
% chr/1 when it is loaded): the same path under library/, as such aliases usually are.
alias_in_library(Src, library(Alias/Rel)) :-
    compound(Src), Src =.. [Alias, Rel], atom(Alias),
    \+ user:file_search_path(Alias, _).

read_terms(In, File, S0, S) :-
    read_one(In, File, S0, Result),
    (   Result == end_of_file
    ->  end_of_file_expansion(In, File, S0, S)
    ;   Result = error(Line, Msg0, Names)
    ->  unread_names(Names, File, Line, Msg0, S0, S1),
        read_terms(In, File, S1, S)
    ;   Result = term(T, Line),
        handle_term(T, In, File, Line, S0, S1),
        ( Line /\ 1023 =:= 0 -> collect_early ; true ),
        read_terms(In, File, S1, S)
    ).

% A stack three quarters full is collected here, before SWI-Prolog's own collection at
% overflow, which doubles the stack once a third of it is in use: the items of a large
% table then keep the stack about the size they need (a million facts 305 or 605 MB,
% by where that collection fell).
collect_early :-
    statistics(globalused, Used),
    statistics(global, Size),
    statistics(garbage_collection, [_, _, _, Left]),    % in use after the last one
    (   Used * 4 > Size * 3,
        Left * 2 < Size
    ->  garbage_collect
    ;   true
    ).

% The state is read with get_dict/3 on the way of every term: the dot notation is a call
% of its own at run time.
read_one(In, File, S, Result) :-
    stream_property(In, position(Before)),
    get_dict(rm, S, RM),
    get_dict(dq, S, DQ),
    catch(read_term(In, T, [module(RM), double_quotes(DQ), term_position(P),
                            syntax_errors(error), quasi_quotations(_)]),
          E, true),
    (   nonvar(E)
    ->  stream_position_data(line_count, Before, BeforeLine),
        error_line(E, BeforeLine, Line),
        message_text(E, Msg),
        skip_after_error(In, File, Before),
        skipped_names(In, Before, Names),
        Result = error(Line, Msg, Names)
    ;   T == end_of_file
    ->  Result = end_of_file
    ;   stream_position_data(line_count, P, Line),
        Result = term(T, Line)
    ).

% A read error that left the stream where it was (for example a bad encoding) would loop.
skip_after_error(In, _, Before) :-
    stream_property(In, position(After)),
    (   After == Before
    ->  catch(skip(In, 0'\n), _, true)
    ;   true
    ).

% The predicates a clause that could not be read may belong to: the names at depth 0
% before its neck (all names, for a directive, which may declare any of them).
skipped_names(In, Before, Names) :-
    stream_property(In, position(After)),
    stream_position_data(char_count, Before, C0),
    stream_position_data(char_count, After, C1),
    N is min(C1 - C0, 100000),
    (   catch(( set_stream_position(In, Before),
                read_chars(N, In, Cs),
                set_stream_position(In, After) ), _, fail)
    ->  head_names(Cs, Names)
    ;   Names = []
    ).

read_chars(N, In, Cs) :-
    (   N =< 0 -> Cs = []
    ;   get_char(In, C),
        (   C == end_of_file -> Cs = []
        ;   Cs = [C|Cs1], N1 is N - 1, read_chars(N1, In, Cs1)
        )
    ).

head_names(Cs, Names) :-
    tokens(Cs, Ts0),
    ( Ts0 = [open|Ts] -> true ; Ts = Ts0 ),     % a clause in parentheses
    (   ( Ts = [name(':-')|Rest] ; Ts = [name('?-')|Rest] )
    ->  findall(N, ( member(name(N), Rest), N \== '.' ), Ns0)
    ;   head_tokens(Ts, 0, Ns0)
    ),
    sort(Ns0, Names).

head_tokens([], _, []).
head_tokens([T|Ts], D, Ns) :-
    (   T = name(N), D =:= 0, memberchk(N, [':-', '-->', '=>', '.'])
    ->  Ns = []
    ;   T == open
    ->  D1 is D + 1, head_tokens(Ts, D1, Ns)
    ;   T == close
    ->  D1 is max(0, D - 1), head_tokens(Ts, D1, Ns)
    ;   T = name(N), D =:= 0
    ->  Ns = [N|Ns1], head_tokens(Ts, D, Ns1)
    ;   head_tokens(Ts, D, Ns)
    ).

% A rough tokenizer: names (alphanumeric, quoted or of symbol characters), brackets, the
% rest as `other`.
tokens([], []).
tokens([C|Cs], Ts) :-
    (   char_type(C, space)
    ->  tokens(Cs, Ts)
    ;   C == '%'
    ->  drop_line(Cs, Cs1), tokens(Cs1, Ts)
    ;   C == '/', Cs = ['*'|Cs0]
    ->  drop_comment(Cs0, Cs1), tokens(Cs1, Ts)
    ;   memberchk(C, ['(', '[', '{'])
    ->  Ts = [open|Ts1], tokens(Cs, Ts1)
    ;   memberchk(C, [')', ']', '}'])
    ->  Ts = [close|Ts1], tokens(Cs, Ts1)
    ;   char_type(C, lower)
    ->  span(alnum, Cs, W, Cs1), atom_chars(N, [C|W]), Ts = [name(N)|Ts1], tokens(Cs1, Ts1)
    ;   ( char_type(C, upper) ; C == '_' ; char_type(C, digit) )
    ->  span(alnum, Cs, _, Cs1), Ts = [other|Ts1], tokens(Cs1, Ts1)
    ;   C == '\''
    ->  quoted('\'', Cs, W, Cs1), atom_chars(N, W), Ts = [name(N)|Ts1], tokens(Cs1, Ts1)
    ;   C == '"'
    ->  quoted('"', Cs, _, Cs1), Ts = [other|Ts1], tokens(Cs1, Ts1)
    ;   symbol_char(C)
    ->  span(symbol, Cs, W, Cs1), atom_chars(N, [C|W]), Ts = [name(N)|Ts1], tokens(Cs1, Ts1)
    ;   memberchk(C, ['!', ';'])
    ->  atom_chars(N, [C]), Ts = [name(N)|Ts1], tokens(Cs, Ts1)
    ;   Ts = [other|Ts1], tokens(Cs, Ts1)
    ).

span(Kind, [C|Cs], [C|W], Rest) :-
    ( Kind == alnum -> char_type(C, csym) ; symbol_char(C) ), !,
    span(Kind, Cs, W, Rest).
span(_, Cs, [], Cs).

symbol_char(C) :- sub_atom('#$&*+-./:<=>?@^~\\', _, 1, _, C), !.

quoted(Q, [C|Cs], W, Rest) :- !,
    (   C == Q, Cs = [Q|Cs1] -> W = [Q|W1], quoted(Q, Cs1, W1, Rest)
    ;   C == Q -> W = [], Rest = Cs
    ;   C == '\\', Cs = [C2|Cs1] -> W = [C, C2|W1], quoted(Q, Cs1, W1, Rest)
    ;   W = [C|W1], quoted(Q, Cs, W1, Rest)
    ).
quoted(_, [], [], []).

drop_line([], []).
drop_line([C|Cs], R) :- ( C == '\n' -> R = Cs ; drop_line(Cs, R) ).

drop_comment([], []).
drop_comment(['*', '/'|Cs], Cs) :- !.
drop_comment([_|Cs], R) :- drop_comment(Cs, R).

% A clause that could not be read: reported, and the predicates it may belong to get no
% claim (an item unread(Name, File, Line) each).
unread_names(Names, File, Line, Msg0, S0, S) :-
    (   Names == []
    ->  Msg = Msg0
    ;   maplist([N, Q]>>format(atom(Q), '~q', [N]), Names, Qs),
        atomic_list_concat(Qs, ', ', NT),
        format(atom(Msg), '~w; no claim for predicates named ~w', [Msg0, NT])
    ),
    diag(File, Line, Msg, S0, S1),
    foldl(unread_item(File, Line), Names, S1, S).

unread_item(File, Line, N, S0, S) :- item(unread(N, File, Line), S0, S).

error_line(error(_, stream(_, Line, _, _)), _, Line) :- integer(Line), !.
error_line(error(_, file(_, Line, _, _)), _, Line) :- integer(Line), !.
error_line(_, Line, Line).

message_text(error(syntax_error(What), _), Msg) :- !,
    (   atom(What)
    ->  atomic_list_concat(Parts, '_', What), atomic_list_concat(Parts, ' ', Text)
    ;   format(atom(Text), '~q', [What])
    ),
    format(atom(Msg), 'syntax error: ~w (skipped)', [Text]).
message_text(E, Msg) :-
    format(atom(Msg), 'cannot read: ~q (skipped)', [E]).

diag(File, Line, Msg, S0, S) :-
    S = S0.put(diags, [diag(File, Line, Msg)|S0.diags]).

% The items are kept in order in a cell of the state, items(List, tail(T)) with T the
% open end of List (setarg/3 of a variable itself would not link it), set in place (undone on backtracking, as a new state would be): a
% new state for each of a million facts was most of the reader's garbage, and the list
% needs no reversing at the end.
item(Item, S, S) :-
    get_dict(acc, S, Acc),
    arg(2, Acc, tail(Tail)),
    Tail = [Item|Tail1],
    setarg(2, Acc, tail(Tail1)).

% The items read so far, a copy of the list up to its open end.
items_so_far(S, Items) :-
    get_dict(acc, S, Acc),
    arg(1, Acc, List),
    open_prefix(List, Items).

open_prefix(L, Items) :-
    (   var(L)
    ->  Items = []
    ;   L = [X|Xs], Items = [X|Ys], open_prefix(Xs, Ys)
    ).

open_member(X, L) :-
    nonvar(L), L = [Y|Ys],
    (   X = Y ; open_member(X, Ys) ).

% ---------------------------------------------------------------------------------------
% Conditional compilation: a stack of branch states.
%   take    this branch is in; later elif/else branches are out
%   seek    this branch is out; a later elif/else may be in
%   all     the condition could not be decided: this and every later branch are in
%   done    an earlier branch was in: out until endif
%   skip    inside an excluded branch: out until the matching endif

handle_term(T, In, File, Line, S0, S) :-
    cond_directive(T, Kind, Cond),
    !,
    cond_step(Kind, Cond, File, Line, S0, S, In).
handle_term(_, _, _, _, S, S) :-
    \+ taking(S), !.
handle_term(T, In, File, Line, S0, S) :-
    catch(handle_expanding(T, In, File, Line, S0, S1), E, true),
    (   var(E)
    ->  S = S1
    ;   message_text(E, Msg),
        diag(File, Line, Msg, S0, S)
    ).

% A goal of its own, not a control construct inside catch/3, which would be compiled
% again for every term.
handle_expanding(T, In, File, Line, S0, S) :-
    (   no_term_hooks(S0)
    ->  handle_taken(T, In, File, Line, S0, S)
    ;   term_expansion_here(T, File, Line, S0, S1, Ts0),
        foldl(imported_term_hook(File, Line), Ts0, Tss, S1, S2),
        append(Tss, Ts),
        foldl(handle_expanded(In, File, Line), Ts, S2, S)
    ).

handle_expanded(In, File, Line, T, S0, S) :-
    handle_taken(T, In, File, Line, S0, S).

% Neither the file's own expansion hooks nor those of the files it loads: the usual case,
% taken without the hooks' work (a table of a million facts).
no_hooks(S) :-
    get_dict(hooks, S, []),
    get_dict(imported_hooks, S, []).

% No term_expansion hook of the file's own nor of a file it loads (a file that loads
% library(debug), whose hook is a goal hook): the term is the only one it stands for.
no_term_hooks(S) :-
    get_dict(hooks, S, Hooks),
    \+ memberchk(term, Hooks),
    get_dict(imported_hooks, S, Imported),
    \+ memberchk(hook(term, _, _), Imported).

cond_directive((:- if(G)), if, G).
cond_directive((:- elif(G)), elif, G).
cond_directive((:- else), else, true).
cond_directive((:- endif), endif, true).

taking(S) :-
    get_dict(ifs, S, Ifs),
    \+ ( member(B, Ifs), \+ memberchk(B, [take, all]) ).

cond_step(if, G, _, _, S0, S, _) :-
    (   taking(S0)
    ->  cond_value(G, S0, V),
        ( V == true -> B = take ; V == false -> B = seek ; B = all )
    ;   B = skip
    ),
    S = S0.put(ifs, [B|S0.ifs]).
cond_step(elif, G, File, Line, S0, S, _) :-
    (   S0.ifs = [B0|Rest]
    ->  (   B0 == seek
        ->  cond_value(G, S0, V),
            ( V == true -> B = take ; V == false -> B = seek ; B = all )
        ;   B0 == take
        ->  B = done
        ;   B = B0
        ),
        S = S0.put(ifs, [B|Rest])
    ;   diag(File, Line, ':- elif without :- if (ignored)', S0, S)
    ).
cond_step(else, _, File, Line, S0, S, _) :-
    (   S0.ifs = [B0|Rest]
    ->  ( B0 == seek -> B = take ; B0 == take -> B = done ; B = B0 ),
        S = S0.put(ifs, [B|Rest])
    ;   diag(File, Line, ':- else without :- if (ignored)', S0, S)
    ).
cond_step(endif, _, File, Line, S0, S, _) :-
    (   S0.ifs = [_|Rest]
    ->  S = S0.put(ifs, Rest)
    ;   diag(File, Line, ':- endif without :- if (ignored)', S0, S)
    ).

% cond_value(+Goal, +State, -Value): true, false or unknown. Only goals without side
% effects are run; they ask about this SWI-Prolog, which is also the one that would load
% the file.
cond_value(G, _, unknown) :- var(G), !.
cond_value(true, _, true) :- !.
cond_value(fail, _, false) :- !.
cond_value(false, _, false) :- !.
cond_value((A, B), S, V) :- !,
    cond_value(A, S, VA), cond_value(B, S, VB),
    (   ( VA == false ; VB == false ) -> V = false
    ;   VA == true, VB == true -> V = true
    ;   V = unknown
    ).
cond_value((A ; B), S, V) :- !,
    cond_value(A, S, VA), cond_value(B, S, VB),
    (   ( VA == true ; VB == true ) -> V = true
    ;   VA == false, VB == false -> V = false
    ;   V = unknown
    ).
cond_value(\+ A, S, V) :- !,
    cond_value(A, S, VA),
    ( VA == true -> V = false ; VA == false -> V = true ; V = unknown ).
cond_value(current_prolog_flag(F, X), S, V) :- !,
    (   atom(F), memberchk(F-Value, S.flags)        % a flag the file sets itself
    ->  ( X = Value -> V = true ; V = false )
    ;   catch(current_prolog_flag(F, X), _, fail) -> V = true
    ;   V = false
    ).
cond_value(exists_source(Src), _, V) :- !,
    ( catch(exists_source(Src), _, fail) -> V = true ; V = false ).
cond_value(current_predicate(PI), S, V) :-
    ground(PI), PI = Name/Arity, atom(Name), integer(Arity),
    !,
    functor(H, Name, Arity),
    (   defined_here(H, S)
    ->  V = true
    ;   predicate_property(system:H, defined)
    ->  V = true
    ;   V = unknown
    ).
cond_value(_, _, unknown).

defined_here(H, S) :-
    get_dict(acc, S, Acc),
    arg(1, Acc, Items),
    open_member(clause(C, _, _), Items),
    clause_head(C, CH),
    \+ \+ CH = H, !.

clause_head((H :- _), H) :- !.
clause_head(H, H).

% ---------------------------------------------------------------------------------------
% Terms of a taken branch.

handle_taken((:- D), In, File, Line, S0, S) :- !,
    directive(D, In, File, Line, S0, S).
handle_taken((?- D), In, File, Line, S0, S) :- !,
    directive(D, In, File, Line, S0, S).
handle_taken((H --> B), _, File, Line, S0, S) :- !,
    (   catch(dcg_translate_rule((H --> B), C), _, fail)
    ->  clause_item(C, File, Line, S0, S)
    ;   diag(File, Line, 'cannot translate this grammar rule (skipped)', S0, S)
    ).
handle_taken((H => B), _, File, Line, S0, S) :- !,
    (   nonvar(H), H = (H1, Guard)
    ->  clause_item((H1 :- Guard, B), File, Line, S0, S)
    ;   clause_item((H :- B), File, Line, S0, S)
    ).
handle_taken(T, _, File, Line, S0, S) :-
    clause_item(T, File, Line, S0, S).

% Dict functional notation (D.key, read as '.'(D, key)) is expanded as the compiler
% does, into calls of ./3.
clause_item(T0, File, Line, S0, S) :-
    (   dot_call(T0),
        catch(expand_term(T0, T1), _, fail), T1 \== T0
    ->  ( is_list(T1) -> Ts = T1 ; Ts = [T1] ),
        foldl(plain_clause_item(File, Line), Ts, S0, S)
    ;   plain_clause_item(File, Line, T0, S0, S)
    ).

% Some subterm is '.'(_, _), walked without leaving choice points.
dot_call(T) :-
    compound(T),
    compound_name_arity(T, N, A),
    (   N == '.', A =:= 2
    ->  true
    ;   dot_call_arg(A, T)
    ).

dot_call_arg(I, T) :-
    I > 0,
    (   arg(I, T, X), dot_call(X)
    ->  true
    ;   I1 is I - 1,
        dot_call_arg(I1, T)
    ).

plain_clause_item(File, Line, T, S0, S) :-
    (   T = (H :- B0) -> true ; H = T, B0 = true ),
    get_dict(module, S0, Mod),
    strip_head(H, Mod, H1),
    (   H1 = M:H2, atom(M), callable(H2), \+ H2 = _:_
    ->  goal_expansion_here(H2, B0, B, File, Line, S0, S1),
        item(clause((M:H2 :- B), File, Line), S1, S2),
        hook_clause(M:H2, B, S2, S)
    ;   callable(H1), \+ H1 = _:_
    ->  (   no_hooks(S0)
        ->  B = B0, S1 = S0
        ;   goal_expansion_here(H1, B0, B, File, Line, S0, S1)
        ),
        item(clause((H1 :- B), File, Line), S1, S2),
        hook_clause(H1, B, S2, S)
    ;   format(atom(Msg), 'not a clause: ~q (skipped)', [T]),
        diag(File, Line, Msg, S0, S)
    ).

% M:H with M the file's own module is just H.
strip_head(H, _, H) :- var(H), !.
strip_head(M:H, Mod, H1) :- M == Mod, !, strip_head(H, Mod, H1).
strip_head(M:H, Mod, M:H1) :- atom(M), nonvar(H), H = _:_, !,
    strip_head(H, Mod, H1).
strip_head(H, _, H).

directive(D, _, File, Line, S0, S) :- var(D), !,
    diag(File, Line, 'directive is a variable (skipped)', S0, S).
directive(module(M, Exports), _, _, _, S0, S) :- !,
    ( atom(M) -> S1 = S0.put(module, M) ; S1 = S0 ),
    (   is_list(Exports)
    ->  foldl(export_op(S1.rm), Exports, S1, S2),
        item(exports(Exports), S2, S)
    ;   S = S1
    ).
directive(op(P, T, Names), _, File, Line, S0, S) :- !,
    apply_op(op(P, T, Names), File, Line, S0, S).
directive(use_module(Src), _, File, _, S0, S) :- !,
    import_ops(Src, all, File, S0, S1),
    uses(Src, all, File, S1, S).
directive(use_module(Src, Imports), _, File, _, S0, S) :- !,
    import_ops(Src, Imports, File, S0, S1),
    uses(Src, Imports, File, S1, S).
directive(autoload(Src), _, File, _, S0, S) :- !,
    uses(Src, all, File, S0.put(autoload, true), S1),
    S = S1.put(autoload, false).
directive(autoload(Src, Imports), _, File, _, S0, S) :- !,
    uses(Src, Imports, File, S0.put(autoload, true), S1),
    S = S1.put(autoload, false).
directive(reexport(Src), _, File, _, S0, S) :- !,
    import_ops(Src, all, File, S0, S1),
    uses(Src, all, File, S1, S2),
    reexports(Src, all, File, S2, S).
directive(reexport(Src, Imports), _, File, _, S0, S) :- !,
    import_ops(Src, Imports, File, S0, S1),
    uses(Src, Imports, File, S1, S2),
    reexports(Src, Imports, File, S2, S).
directive(ensure_loaded(Src), _, File, _, S0, S) :- !,
    import_ops(Src, all, File, S0, S1),
    uses(Src, all, File, S1, S).
directive(consult(Src), _, File, _, S0, S) :- !,
    import_ops(Src, all, File, S0, S1),
    uses(Src, all, File, S1, S).
directive(load_files(Src, _), _, File, _, S0, S) :- !,
    uses(Src, all, File, S0, S).
directive([Src|Srcs], _, File, _, S0, S) :- !,
    uses([Src|Srcs], all, File, S0, S).
directive(set_prolog_flag(double_quotes, V), _, _, _, S0, S) :-
    memberchk(V, [codes, chars, atom, string]), !,
    S = S0.put(dq, V).
directive(include(Src), _, File, Line, S0, S) :- !,
    (   resolve_here(Src, File, Incl)
    ->  read_file(Incl, S0, S)
    ;   alias_in_library(Src, Lib),
        resolve(Lib, File, Incl)
    ->  format(atom(Msg), 'included file ~q read as ~q', [Src, Lib]),
        diag(File, Line, Msg, S0, S1),
        read_file(Incl, S1, S)
    ;   format(atom(Msg), 'cannot find included file ~q (skipped); no claim for any predicate of this file',
               [Src]),
        diag(File, Line, Msg, S0, S1),
        item(unread_all(File, Line), S1, S)
    ).
directive(encoding(Enc), In, _, _, S, S) :- !,
    catch(set_stream(In, encoding(Enc)), _, true).
directive((A, B), In, File, Line, S0, S) :- !,
    directive(A, In, File, Line, S0, S1),
    directive(B, In, File, Line, S1, S).
directive(create_prolog_flag(F, V, _), _, _, _, S0, S) :- atom(F), !,
    set_flag(F, V, S0, S).
directive(set_prolog_flag(F, V), _, _, _, S0, S) :- atom(F), !,
    set_flag(F, V, S0, S).
directive(dynamic(PIs), _, File, Line, S0, S) :- !,
    decls(dynamic, PIs, File, Line, S0, S).
directive(dynamic(PIs, _), _, File, Line, S0, S) :- !,       % with options (incremental...)
    decls(dynamic, PIs, File, Line, S0, S).
directive(table(Specs), _, File, Line, S0, S) :- !,
    table_decls(Specs, File, Line, S0, S).
directive(thread_local(PIs), _, File, Line, S0, S) :- !,   % dynamic, per thread
    decls(dynamic, PIs, File, Line, S0, S).
directive(multifile(PIs), _, File, Line, S0, S) :- !,
    decls(multifile, PIs, File, Line, S0, S).
directive(_, _, _, _, S, S).

set_flag(F, V, S0, S) :-
    (   selectchk(F-_, S0.flags, Fs) -> true ; Fs = S0.flags ),
    S = S0.put(flags, [F-V|Fs]).

% A tabled predicate `as dynamic` is dynamic; one whose answers are combined by a mode
% (answer subsumption, lattice) succeeds with answers its clauses alone do not give.
table_decls(Specs, File, Line, S0, S) :-
    (   nonvar(Specs), Specs = (Specs1 as Opts)
    ->  ( sub_term(O, Opts), O == (dynamic) -> Dyn = true ; Dyn = false )
    ;   Specs1 = Specs, Dyn = false
    ),
    pi_list(Specs1, List),
    foldl(table_decl(Dyn, File, Line), List, S0, S).

table_decl(Dyn, File, Line, Spec, S0, S) :-
    (   Dyn == true
    ->  decl(dynamic, File, Line, Spec, S0, S)
    ;   compound(Spec), Spec \= _/_, Spec \= _//_, Spec \= _:_
    ->  functor(Spec, N, A),
        decl('tabled with answer modes', File, Line, N/A, S0, S)
    ;   S = S0
    ).

decls(Kind, PIs, File, Line, S0, S) :-
    pi_list(PIs, List),
    foldl(decl(Kind, File, Line), List, S0, S).

pi_list(V, []) :- var(V), !.
pi_list((A, B), L) :- !, pi_list(A, LA), pi_list(B, LB), append(LA, LB, L).
pi_list(L, L) :- is_list(L), !.
pi_list(X as _, L) :- !, pi_list(X, L).
pi_list(X, [X]).

decl(Kind, File, Line, PI, S0, S) :-
    (   pi_head(PI, S0.module, H)
    ->  item(decl(Kind, H, File, Line), S0, S),
        ( Kind == (dynamic), S0.hooks \== [] -> scratch_dynamic(S0.rm, H) ; true )
    ;   S = S0
    ).

pi_head(M:PI, Mod, H) :- !, atom(M),
    (   M == Mod -> pi_head(PI, Mod, H) ; pi_head(PI, Mod, H0), H = M:H0 ).
pi_head(N/A, _, H) :- atom(N), integer(A), A >= 0, functor(H, N, A).
pi_head(N//A0, _, H) :- atom(N), integer(A0), A0 >= 0, A is A0 + 2, functor(H, N, A).

% An operator declared where the condition could not be decided may or may not be in
% force when SWI-Prolog loads the file, so what follows may be read either way: no
% predicate of the file keeps a claim.
apply_op(op(P, T, Names), File, Line, S0, S) :-
    (   catch(forall(op_name(Names, N), op(P, T, S0.rm:N)), E, true),
        var(E)
    ->  (   memberchk(all, S0.ifs)
        ->  format(atom(Msg), 'op(~q, ~q, ~q) under a condition that cannot be decided: no claim for any predicate of this file',
                   [P, T, Names]),
            diag(File, Line, Msg, S0, S1),
            item(unread_all(File, Line), S1, S)
        ;   S = S0
        )
    ;   format(atom(Msg), 'cannot apply op(~q, ~q, ~q) (ignored)', [P, T, Names]),
        diag(File, Line, Msg, S0, S)
    ).

op_name(V, _) :- var(V), !, fail.
op_name(_:Ns, N) :- !, op_name(Ns, N).
op_name(Ns, N) :- is_list(Ns), !, member(N0, Ns), op_name(N0, N).
op_name(N, N).

export_op(RM, op(P, T, Names), S, S) :- !,
    catch(forall(op_name(Names, N), op(P, T, RM:N)), _, true).
export_op(_, _, S, S).

import_ops(Srcs, Imports, File, S0, S) :-
    is_list(Srcs), !,
    foldl(import_one(Imports, File), Srcs, S0, S).
import_ops(Src, Imports, File, S0, S) :-
    (   resolve(Src, File, Used),
        header_ops(Used, Ops)
    ->  include(wanted_op(Imports), Ops, Wanted),
        foldl(export_op(S0.rm), Wanted, S0, S)
    ;   S = S0
    ).

import_one(Imports, File, Src, S0, S) :-
    import_ops(Src, Imports, File, S0, S).

wanted_op(all, _) :- !.
wanted_op(Imports, Op) :- is_list(Imports), member(I, Imports), subsumes_term(I, Op), !.

% The operators that a used module exports: its module header, wherever it stands among
% the leading directives (library(clpfd) begins with :- encoding(utf8)), and those of the
% modules it reexports. Reading stops at the first clause.
header_ops(File, Ops) :-
    header_ops(File, [], _, Ops0),
    Ops0 \== [],
    Ops = Ops0.

header_ops(File, Seen, Seen, []) :- memberchk(File, Seen), !.
header_ops(File, Seen0, Seen, Ops) :-
    catch(setup_call_cleanup(open(File, read, In),
                             leading_directives(In, 200, Ds),
                             close(In)),
          _, Ds = []),
    (   member(module(_, Exports), Ds), is_list(Exports)
    ->  include([X]>>(nonvar(X), X = op(_, _, _)), Exports, Own)
    ;   file_ops(File, Own)                     % not a module: its op/3 apply to all
    ),
    findall(Src, ( member(D, Ds), reexport_source(D, Src) ), Srcs),
    foldl(reexported_ops(File), Srcs, Parts, [File|Seen0], Seen),
    append([Own|Parts], Ops).

% The op/3 directives anywhere in a file that is not a module.
file_ops(File, Ops) :-
    catch(setup_call_cleanup(open(File, read, In),
                             findall(op(P, T, N), term_op(In, P, T, N), Ops),
                             close(In)),
          _, Ops = []).

term_op(In, P, T, N) :-
    repeat,
    catch(read_term(In, X, [syntax_errors(error)]), _, X = '$unreadable'),
    (   X == end_of_file
    ->  !, fail
    ;   nonvar(X), X = (:- D), nonvar(D), D = op(P, T, N)
    ).

reexport_source(reexport(S), S1) :- source_item(S, S1).
reexport_source(reexport(S, _), S1) :- source_item(S, S1).

source_item(S, S1) :- is_list(S), !, member(S1, S).
source_item(S, S).

reexported_ops(File, Src, Ops, Seen0, Seen) :-
    (   resolve(Src, File, Path)
    ->  header_ops(Path, Seen0, Seen, Ops)
    ;   Ops = [], Seen = Seen0
    ).

% The directives before the first clause; a term that cannot be read is passed over.
leading_directives(In, N, Ds) :-
    (   N =< 0
    ->  Ds = []
    ;   catch(read_term(In, T, [syntax_errors(error)]), _, T = '$unreadable')
    ->  (   T == end_of_file
        ->  Ds = []
        ;   T == '$unreadable'
        ->  N1 is N - 1, leading_directives(In, N1, Ds)
        ;   nonvar(T), T = (:- D)
        ->  (   nonvar(D), D = encoding(Enc)
            ->  catch(set_stream(In, encoding(Enc)), _, true)
            ;   true
            ),
            Ds = [D|Ds1], N1 is N - 1, leading_directives(In, N1, Ds1)
        ;   Ds = []
        )
    ;   Ds = []
    ).

% uses(Path, Imports): a module whose predicates calls may reach, for the analysis.
uses(Srcs, Imports, File, S0, S) :-
    is_list(Srcs), !,
    foldl(use_one(Imports, File), Srcs, S0, S).
uses(Src, Imports, File, S0, S) :-
    (   resolve(Src, File, Path)
    ->  item(uses(Path, Imports), S0, S1),
        (   get_dict(autoload, S1, true)             % loaded when first called
        ->  Hooks = []
        ;   global_hooks(Path, Hooks)
        ),
        append(S1.imported_hooks, Hooks, IH),
        S = S1.put(imported_hooks, IH)
    ;   item(uses(unresolved, Imports), S0, S)      % its predicates are not known here
    ).

reexports(Srcs, Imports, File, S0, S) :-
    is_list(Srcs), !,
    foldl(reexport_one(Imports, File), Srcs, S0, S).
reexports(Src, Imports, File, S0, S) :-
    (   resolve(Src, File, Path)
    ->  item(reexports(Path, Imports), S0, S)
    ;   item(reexports(unresolved, Imports), S0, S)
    ).

reexport_one(Imports, File, Src, S0, S) :- reexports(Src, Imports, File, S0, S).

use_one(Imports, File, Src, S0, S) :- uses(Src, Imports, File, S0, S).

% A search-path alias that is not defined (pldoc/1 before library(pldoc) is loaded) is
% looked for under library/, as for an include, so that the answer does not depend on
% which libraries the analyser's process happens to have loaded.
resolve(Src, File, Path) :-
    (   resolve_here(Src, File, Path)
    ->  true
    ;   alias_in_library(Src, Lib),
        catch(absolute_file_name(Lib, Path, [file_type(prolog), access(read), file_errors(fail)]),
              _, fail)
    ).

resolve_here(Src, File, Path) :-
    file_directory_name(File, Dir),
    catch(absolute_file_name(Src, Path, [file_type(prolog), access(read),
                                          relative_to(Dir), file_errors(fail)]),
          _, fail).

% ---------------------------------------------------------------------------------------
% term_expansion/2,4 and goal_expansion/2,4. The file's own hooks (in its module, user or
% system) are asserted into the reading module with the clauses before them and after,
% which they may call, and applied to each later term (and to end_of_file) and to the
% goals of each later clause body, as loading does. A hook that raises an error or runs
% too long cannot be applied here: then nothing of the file keeps a claim, or, for a goal
% expansion, the clause's predicate. The hooks of the files it loads (their user: and
% system: clauses) are not run: a term or goal that one of them may match (its first
% argument unifies) is reported and gets no claim.

expansion_hook(term_expansion(_, _), term).
expansion_hook(term_expansion(_, _, _, _), term).
expansion_hook(goal_expansion(_, _), goal).
expansion_hook(goal_expansion(_, _, _, _), goal).

scratch_name(term_expansion, '$gnd_term_expansion').
scratch_name(goal_expansion, '$gnd_goal_expansion').

hook_head(H, Kind, Plain) :-
    (   H = M:Plain -> memberchk(M, [user, system]) ; Plain = H ),
    callable(Plain),
    expansion_hook(Plain, Kind).

% A clause of the file: a hook is asserted into the reading module (with the clauses
% before it, at the first one); once there is a hook, every clause is.
hook_clause(H, B, S0, S) :-
    (   hook_head(H, Kind, _)
    ->  (   S0.hooks == []
        ->  items_so_far(S0, Items),
            forall(member(decl(dynamic, DH, _, _), Items), scratch_dynamic(S0.rm, DH)),
            forall(member(clause(C, _, _), Items), scratch_clause(S0.rm, C))
        ;   scratch_clause(S0.rm, (H :- B))
        ),
        ( memberchk(Kind, S0.hooks) -> S1 = S0 ; S1 = S0.put(hooks, [Kind|S0.hooks]) ),
        (   S0.module == user, H \= _:_            % user's hooks are multifile
        ->  item(decl(multifile, H, none, 0), S1, S)
        ;   S = S1
        )
    ;   get_dict(hooks, S0, Hooks), Hooks \== []
    ->  scratch_clause(S0.rm, (H :- B)), S = S0
    ;   S = S0
    ).

% Hooks are asserted under names of their own, so that SWI-Prolog's own loading (of a
% library that a hook autoloads) does not call them.
scratch_clause(RM, (H :- B)) :-
    (   hook_head(H, _, Plain)
    ->  Plain =.. [F|As], scratch_name(F, F1), P1 =.. [F1|As],
        catch(assertz(RM:(P1 :- B)), _, true)
    ;   H = _:_ -> true
    ;   catch(assertz(RM:(H :- B)), _, true)
    ).

% Once a path. The text is searched, not read as terms: reading a term here would take
% away the source location of the term being expanded, which hooks (library(settings))
% ask for.
:- dynamic swi_library_module_/2.

swi_library_module(Path) :-
    atom(Path),
    (   swi_library_module_(Path, Is)
    ->  true
    ;   (   current_prolog_flag(home, Home),
            atomic_list_concat([Home, '/library/'], Lib),
            atom_concat(Lib, _, Path),          % not boot/, which is loaded already
            catch(read_file_to_string(Path, Text, []), _, fail),
            sub_string(Text, _, _, _, ":- module(")     % it loads into a module of its own
        ->  Is = true
        ;   Is = false
        ),
        assertz(swi_library_module_(Path, Is))
    ),
    Is == true.

scratch_dynamic(RM, H) :-
    (   H \= _:_, functor(H, N, A) -> catch(dynamic(RM:N/A), _, true) ; true ).

% Runs Goal in the reading module: ok (bound), failed, or error(Why).
run_hook(RM, Goal, Result) :-
    catch(call_with_inference_limit(RM:Goal, 1000000, R), E, true),
    !,
    (   nonvar(E) -> Result = error(E)
    ;   R == inference_limit_exceeded -> Result = error(inference_limit_exceeded)
    ;   Result = ok
    ).
run_hook(_, _, failed).

% The terms T stands for after the file's own term_expansion hooks.
term_expansion_here(T, File, Line, S0, S, Ts) :-
    (   memberchk(term, S0.hooks),
        \+ cond_directive(T, _, _)
    ->  RM = S0.rm,
        (   catch(current_predicate(RM:'$gnd_term_expansion'/4), _, fail)
        ->  run_hook(RM, '$gnd_term_expansion'(T, _, X, _), R4)
        ;   R4 = failed
        ),
        (   R4 == failed, catch(current_predicate(RM:'$gnd_term_expansion'/2), _, fail)
        ->  run_hook(RM, '$gnd_term_expansion'(T, X), R)
        ;   R = R4
        ),
        (   R == ok
        ->  ( is_list(X) -> Ts = X ; Ts = [X] ), S = S0
        ;   R == failed
        ->  Ts = [T], S = S0
        ;   R = error(E),
            hook_failed(File, Line, term_expansion, E, S0, S),
            Ts = [T]
        )
    ;   Ts = [T], S = S0
    ).

end_of_file_expansion(In, File, S0, S) :-
    (   memberchk(term, S0.hooks)
    ->  line_count(In, Line),
        term_expansion_here(end_of_file, File, Line, S0, S1, Ts0),
        exclude(==(end_of_file), Ts0, Ts),
        foldl(handle_expanded(In, File, Line), Ts, S1, S)
    ;   S = S0
    ).

hook_failed(File, Line, Hook, E, S0, S) :-
    (   S0.hook_failed == true
    ->  S = S0
    ;   error_text(E, ET),
        format(atom(Msg), '~w of this file cannot be applied here (~w): no claim for any predicate of this file',
               [Hook, ET]),
        diag(File, Line, Msg, S0, S1),
        item(unread_all(File, Line), S1, S2),
        S = S2.put(hook_failed, true)
    ).

% A clause body after the file's own goal_expansion hooks; a body goal that an imported
% hook may rewrite, or one the file's hooks cannot be applied to, leaves the clause's
% predicate without a claim.
goal_expansion_here(H, B0, B, File, Line, S0, S) :-
    get_dict(hooks, S0, Hooks),
    get_dict(imported_hooks, S0, Imported),
    (   (   memberchk(goal, Hooks)
        ;   memberchk(hook(goal, _, _), Imported),
            imported_goal_pattern(B0, Imported)
        )
    ->  expand_body(B0, B, S0, 0, Why),
        (   var(Why)
        ->  S = S0
        ;   functor(H, N, _),
            format(atom(Msg), '~w: no claim for predicates named ~q', [Why, N]),
            diag(File, Line, Msg, S0, S1),
            item(unread(N, File, Line), S1, S)
        )
    ;   B = B0, S = S0
    ).

% Some subterm of the body may be a goal that an imported hook rewrites: only then is the
% body walked (most bodies of a file that loads library(debug) call no debug/3).
imported_goal_pattern(B, Hooks) :-
    sub_term(X, B), callable(X),
    member(hook(goal, Pat, _), Hooks),
    \+ \+ X = Pat,
    !.

expand_body(G, G, _, _, _) :- var(G), !.
expand_body(_, true, _, D, Why) :- D > 100, !, Why = 'goal expansion does not end'.
expand_body(G0, G, S, D, Why) :-
    control(G0, As0, G, As), !,
    expand_all(As0, As, S, D, Why).
expand_body(M:G, M:EG, S, D, Why) :- !,
    expand_body(G, EG, S, D, Why).
expand_body(G0, G, S, D, Why) :-
    (   member(hook(goal, Pat, Lib), S.imported_hooks), \+ \+ G0 = Pat
    ->  library_hook(goal, Lib, G0, S.rm, R),
        (   R = rewritten(G1)
        ->  D1 is D + 1, expand_body(G1, G, S, D1, Why)
        ;   R == none
        ->  meta_args(G0, G, S, D, Why)
        ;   functor(G0, GN, GA),
            file_base_name(Lib, Base),
            format(atom(Why), 'goal_expansion of ~w may rewrite calls of ~q, not applied here', [Base, GN/GA]),
            G = G0
        )
    ;   memberchk(goal, S.hooks), callable(G0)
    ->  goal_hook(S.rm, G0, G1, R),
        (   R == ok, G1 \=@= G0
        ->  D1 is D + 1, expand_body(G1, G, S, D1, Why)
        ;   R = error(E)
        ->  error_text(E, ET),
            format(atom(Why), 'goal_expansion of this file cannot be applied here (~w)', [ET]),
            G = G0
        ;   meta_args(G0, G, S, D, Why)
        )
    ;   meta_args(G0, G, S, D, Why)
    ).

goal_hook(RM, G0, G, R) :-
    (   catch(current_predicate(RM:'$gnd_goal_expansion'/4), _, fail)
    ->  run_hook(RM, '$gnd_goal_expansion'(G0, _, G, _), R4)
    ;   R4 = failed
    ),
    (   R4 == failed, catch(current_predicate(RM:'$gnd_goal_expansion'/2), _, fail)
    ->  run_hook(RM, '$gnd_goal_expansion'(G0, G), R)
    ;   R = R4
    ).

control((A, B), [A, B], (EA, EB), [EA, EB]).
control((A ; B), [A, B], (EA ; EB), [EA, EB]).
control((A -> B), [A, B], (EA -> EB), [EA, EB]).
control((A *-> B), [A, B], (EA *-> EB), [EA, EB]).
control(\+ A, [A], \+ EA, [EA]).

% Why is the first reason found, if any.
expand_all([], [], _, _, _).
expand_all([A0|As0], [A|As], S, D, Why) :-
    expand_body(A0, A, S, D, W),
    expand_all(As0, As, S, D, Ws),
    ( nonvar(W) -> Why = W ; Why = Ws ).

% The goal arguments of a meta-predicate known here (findall/3, forall/2, ...) are
% expanded too; a closure that a hook might rewrite once extended cannot be folded back.
meta_args(G0, G, S, D, Why) :-
    (   compound(G0),
        meta_spec(G0, Spec)
    ->  G0 =.. [F|As0], Spec =.. [_|Ms],
        maplist(meta_arg(S, D), Ms, As0, As, Whys),
        G =.. [F|As],
        ( member(Why0, Whys), nonvar(Why0) -> Why = Why0 ; true )
    ;   G = G0
    ).

% The meta_predicate declaration of a built-in or a predicate of a library the analyser
% has loaded, once a process for each name and arity (predicate_property/2 would
% autoload libraries to find it).
:- dynamic meta_spec_of/3.

meta_spec(G, Spec) :-
    compound_name_arity(G, N, A),
    (   meta_spec_of(N, A, Spec0)
    ->  true
    ;   functor(G1, N, A),
        (   member(M, [system, apply, aggregate, solution_sequences, thread, yall]),
            current_module(M),
            current_predicate(M:N/A),               % no autoloading for this
            catch(predicate_property(M:G1, meta_predicate(Spec1)), _, fail)
        ->  Spec0 = Spec1
        ;   Spec0 = none
        ),
        assertz(meta_spec_of(N, A, Spec0))
    ),
    Spec0 \== none,
    Spec = Spec0.

meta_arg(S, D, M, A0, A, Why) :-
    (   M == 0
    ->  expand_body(A0, A, S, D, Why)
    ;   M == ^
    ->  strip_carets(A0, A, S, D, Why)
    ;   integer(M), callable(A0), memberchk(goal, S.hooks)
    ->  length(Extra, M), A0 =.. L0, append(L0, Extra, L1), G1 =.. L1,
        (   goal_hook(S.rm, G1, _, ok)
        ->  format(atom(Why), 'goal_expansion of this file may rewrite the closure ~q', [A0])
        ;   true
        ),
        A = A0
    ;   A = A0
    ).

strip_carets(V, V, _, _, _) :- var(V), !.
strip_carets(X^G0, X^G, S, D, Why) :- !, strip_carets(G0, G, S, D, Why).
strip_carets(G0, G, S, D, Why) :- expand_body(G0, G, S, D, Why).

% The error's formal part, without the reading module's name.
error_text(E, Text) :-
    ( E = error(F0, _) -> true ; F0 = E ),
    (   F0 = existence_error(procedure, _:PI) -> F = existence_error(procedure, PI) ; F = F0 ),
    format(atom(Text), '~q', [F]).

% A term of the file that a term_expansion hook of a file it loads may match: the terms
% it stands for, when the hook is SWI-Prolog's own and gives them here (library(record)),
% or the term itself, with no claim for any predicate of the file.
imported_term_hook(File, Line, T, Ts, S0, S) :-
    (   S0.hook_failed \== true,
        \+ cond_directive(T, _, _),
        member(hook(term, Pat, Lib), S0.imported_hooks),
        \+ \+ T = Pat
    ->  library_hook(term, Lib, T, S0.rm, R),
        (   R = rewritten(X)
        ->  ( is_list(X) -> Ts = X ; Ts = [X] ), S = S0
        ;   file_base_name(Lib, Base),
            format(atom(Msg), 'term_expansion of ~w may rewrite this term, not applied here: no claim for any predicate of this file',
                   [Base]),
            diag(File, Line, Msg, S0, S1),
            item(unread_all(File, Line), S1, S2),
            S = S2.put(hook_failed, true),
            Ts = [T]
        )
    ;   Ts = [T], S = S0
    ).

% A library loaded for its hooks leaves no operator behind in user or system (library
% block declares `block` there), so that what is read after does not depend on it.
load_quietly(Path) :-
    (   source_file(Path)
    ->  true
    ;   findall(op(P, T, M:N), ( member(M, [user, system]), current_op(P, T, M:N) ), Ops0),
        sort(Ops0, Ops),
        setup_call_cleanup(true,
                           load_files(Path, [if(not_loaded), silent(true), imports([])]),
                           restore_ops(Ops))
    ).

restore_ops(Ops) :-
    findall(op(P, T, M:N), ( member(M, [user, system]), current_op(P, T, M:N) ), Now0),
    sort(Now0, Now),
    forall(( member(op(_, T, M:N), Now), \+ memberchk(op(_, T, M:N), Ops) ),
           catch(op(0, T, M:N), _, true)),
    forall(( member(op(P, T, M:N), Ops), \+ memberchk(op(P, T, M:N), Now) ),
           catch(op(P, T, M:N), _, true)).

% library_hook(+Kind, +Path, +TermOrGoal, +RM, -Result): the user: and system: hooks of
% Kind that the file Path defines, run here when Path is one of SWI-Prolog's own
% libraries (loaded into this process, importing nothing), with the reading module as
% the source module: rewritten(X), none (they all fail) or unknown (an error, or a file
% of another place, whose code is not run here). A term hook that fails may have needed
% the load context (source_location/2): its caller takes none as unknown.
library_hook(Kind, Path, T, RM, Result) :-
    swi_library_module(Path),
    catch(load_quietly(Path), _, fail),
    !,
    (   Kind == term -> H = term_expansion(T, X) ; H = goal_expansion(T, X) ),
    setup_call_cleanup('$set_source_module'(Old, RM),
                       (   catch(( member(Q, [system, user]),
                                   clause(Q:H, Body, Ref),
                                   clause_property(Ref, file(Path)),
                                   call_with_inference_limit(Body, 1000000, R),
                                   ( R == inference_limit_exceeded -> throw(gnd_limit) ; true ) ),
                                 E, true)
                       ->  ( var(E) -> Result0 = rewritten(X) ; Result0 = unknown )
                       ;   Result0 = none
                       ),
                       '$set_source_module'(Old)),
    (   Result0 == none, Kind == term -> Result = unknown ; Result = Result0 ).
library_hook(_, _, _, _, unknown).

% An operator for reading the file in module M only (`user:(mode)` as well).
scan_op(M, P, T, Names) :-
    catch(forall(op_name(Names, N), op(P, T, M:N)), _, true).

% The user: and system: expansion hooks a file defines: hook(Kind, FirstArgument, Path),
% found once a process (a file without the words is not read).
:- dynamic global_hooks_of/2.

global_hooks(Path, Hooks) :-
    (   global_hooks_of(Path, Hooks0)
    ->  Hooks = Hooks0
    ;   scan_global_hooks(Path, Hooks),
        assertz(global_hooks_of(Path, Hooks))
    ).

scan_global_hooks(Path, Hooks) :-
    (   catch(read_file_to_string(Path, Text, []), _, fail),
        member(Word, ["user:term_expansion", "system:term_expansion",
                      "user:goal_expansion", "system:goal_expansion"]),
        sub_string(Text, _, _, _, Word)
    ->  catch(in_temporary_module(M, true,
                                  findall(hook(K, P, Path), analyser_reader:file_hook(Path, M, K, P), Hooks)),
              _, Hooks = [])
    ;   Hooks = []
    ).

file_hook(Path, M, Kind, Pat) :-
    setup_call_cleanup(open(Path, read, In),
                       ( repeat,
                         catch(read_term(In, T, [module(M), syntax_errors(error)]), _, T = '$unreadable'),
                         (   T == end_of_file
                         ->  !, fail
                         ;   nonvar(T), T = (:- module(_, Ex)), is_list(Ex)
                         ->  forall(member(op(P, Ty, Ns), Ex), scan_op(M, P, Ty, Ns)),
                             fail
                         ;   nonvar(T), T = (:- op(P, Ty, Ns))
                         ->  scan_op(M, P, Ty, Ns), fail
                         ;   nonvar(T),
                             ( T = (H :- _) -> true ; H = T ),
                             nonvar(H), H = Q:Plain, memberchk(Q, [user, system]),
                             callable(Plain), expansion_hook(Plain, Kind),
                             arg(1, Plain, Pat),
                             ( Kind == goal -> nonvar(Pat) ; true )
                         ) ),
                       close(In)).
