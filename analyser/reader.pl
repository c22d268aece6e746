% Reads a Prolog source file the way the compiler would see it, without loading it: the
% clauses in order (DCG rules translated, SSU rules `H => B` read as `H :- B`), the
% dynamic and multifile declarations, and the module name. Operators declared in the file,
% in its module header and in the headers of the modules it uses are applied to a
% temporary module used for reading only and destroyed after, so nothing leaks into the
% reader's own module. `:- include` is followed; `:- if` conditions that are safe to
% evaluate here are, the others take every branch (a superset of the clauses, which the
% analysis treats soundly). What cannot be
% read is reported as diag(File, Line, Message) and skipped. A quasi quotation is read as
% an unknown term, so its syntax need not be loaded.

:- module(analyser_reader, [gnd_read_source/2]).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(yall)).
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
gnd_read_source(File0, source(Module, Items, Diags)) :-
    absolute_file_name(File0, File, [access(read), file_errors(fail)]),
    !,
    ( current_prolog_flag(traditional, true) -> DQ = codes ; DQ = string ),
    in_temporary_module(RM, true,
                        analyser_reader:read_file(File, st{module: user, rm: RM, dq: DQ, ifs: [],
                                                           flags: [], items: [], diags: []},
                                                  S)),
    reverse(S.items, Items),
    reverse(S.diags, Diags),
    Module = S.module.
gnd_read_source(File, _) :-
    throw(error(existence_error(source_sink, File), _)).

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
    ->  S = S0
    ;   Result = error(Line, Msg0, Names)
    ->  unread_names(Names, File, Line, Msg0, S0, S1),
        read_terms(In, File, S1, S)
    ;   Result = term(T, Line),
        handle_term(T, In, File, Line, S0, S1),
        read_terms(In, File, S1, S)
    ).

read_one(In, File, S, Result) :-
    stream_property(In, position(Before)),
    stream_position_data(line_count, Before, BeforeLine),
    catch(read_term(In, T, [module(S.rm), double_quotes(S.dq), term_position(P),
                            syntax_errors(error), quasi_quotations(_)]),
          E, true),
    (   nonvar(E)
    ->  error_line(E, BeforeLine, Line),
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

item(Item, S0, S) :-
    S = S0.put(items, [Item|S0.items]).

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
    catch(handle_taken(T, In, File, Line, S0, S), E,
          ( message_text(E, Msg), diag(File, Line, Msg, S0, S) )).

cond_directive((:- if(G)), if, G).
cond_directive((:- elif(G)), elif, G).
cond_directive((:- else), else, true).
cond_directive((:- endif), endif, true).

taking(S) :- \+ ( member(B, S.ifs), \+ memberchk(B, [take, all]) ).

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
    member(clause(C, _, _), S.items),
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
    (   sub_term(X, T0), compound(X), compound_name_arity(X, '.', 2),
        catch(expand_term(T0, T1), _, fail), T1 \== T0
    ->  ( is_list(T1) -> Ts = T1 ; Ts = [T1] ),
        foldl(plain_clause_item(File, Line), Ts, S0, S)
    ;   plain_clause_item(File, Line, T0, S0, S)
    ).

plain_clause_item(File, Line, T, S0, S) :-
    (   T = (H :- B) -> true ; H = T, B = true ),
    strip_head(H, S0.module, H1),
    (   H1 = M:H2, atom(M), callable(H2), \+ H2 = _:_
    ->  item(clause((M:H2 :- B), File, Line), S0, S)
    ;   callable(H1), \+ H1 = _:_
    ->  item(clause((H1 :- B), File, Line), S0, S)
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
    uses(Src, all, File, S0, S).
directive(autoload(Src, Imports), _, File, _, S0, S) :- !,
    uses(Src, Imports, File, S0, S).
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
    (   resolve(Src, File, Incl)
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
    ->  item(decl(Kind, H, File, Line), S0, S)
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
    ->  item(uses(Path, Imports), S0, S)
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

resolve(Src, File, Path) :-
    file_directory_name(File, Dir),
    catch(absolute_file_name(Src, Path, [file_type(prolog), access(read),
                                          relative_to(Dir), file_errors(fail)]),
          _, fail).
