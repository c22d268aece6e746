% Soundness against execution over SWI-Prolog's own library files, among them files that
% use dicts (functional notation included), tabling, conditional compilation and multifile
% hooks. (library(clpb) is left out: its attribute hooks under a wrapper crash swipl 9.0.4;
% library(simplex) too: after its calls the results of an enclosing findall/3 were lost.)
% Every static predicate the analyser gives a result for is wrapped (library(prolog_wrap)),
% so each of its exits, reached from calls of the file's exported predicates on small
% terms, is checked: the groundness of its arguments must satisfy the Pos function and,
% when its arguments shared no variable at the call, each variable of the arguments must
% occur in a set of argument positions that is one of the sharing groups found with both
% domains. The number of exits checked is printed.

:- module(prec_exec_test, []).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(apply)).
:- use_module(library(random)).
:- use_module(library(prolog_wrap)).
:- use_module(util).

% feature_library(Library, What it shows, Terms besides the common ones)
feature_library(dicts, dicts, [_{a:1, b:_}, t{a:x, b:[y]}, [_{k:1, v:a}, _{k:2, v:_}],
                               [t{a:1}, t{b:_}], k, v, [k]]).
feature_library(pprint, 'dict functional notation, :- if', [[right_margin(20)], f(A, A, "s"),
                                                            [portray(true), max_depth(3)]]).
feature_library(pcre, 'tabling (as shared)', ["a", "(a)(b)", "x\\1y", "ab", "a"/g,
                                              [capture_type(atom)], "\\0-"]).
feature_library(uri, ':- if', ['http://u@h.org:80/p/q?x=1&y=2#f', "a b/c", [x=1], 'p?q']).
feature_library(error, 'multifile hooks (has_type/2)', [integer, list(atom), oneof([a, f(_)]),
                                                        boolean, callable, list, list(_)]).
feature_library(random, ':- if, multifile hooks', [5, [a, b, c]]).
feature_library(aggregate, 'multifile hooks', [count, sum(_), bag(_), max(_), member(_, [1])]).
feature_library(rbtrees, 'multifile hooks', [t(black('', _, _, ''), black('', _, _, '')), [k-v, l-w],
                                             t(N, black(N, k, f(_), N)), k]) :-
    N = black('', _, _, '').
feature_library(nb_set, ':- if', [[a, b]]).
feature_library(option, '', [[a(1), b(_)], a(_), [a=1]]).
feature_library(heaps, '', [[1-a, 2-b]]).
feature_library(occurs, '', [f(a, g(_))]).
feature_library(lists, '', [[1, 2], [b, a]]).
feature_library(apply, '', [[1, 2]]).
feature_library(ordsets, '', [[a, b], [b, c]]).
feature_library(assoc, '', [t, t(k, v, <, t, t)]).
feature_library(ugraphs, '', [[1-[2], 2-[]], [1-2]]).
feature_library(strings, '', ["a b", [a, "b"]]).
feature_library(solution_sequences, '', [[asc(_)], 2]).
feature_library(varnumbers, '', ['$VAR'(1), f('$VAR'(0), _)]).

common_term(_).
common_term(a).
common_term(1).
common_term([]).
common_term([a]).
common_term([_]).
common_term([2, 1, 3]).
common_term([_, b]).
common_term([a|_]).
common_term(f(_)).
common_term([a-1, b-_]).
common_term("text").

:- dynamic claim/5, violation/1, checked_library/2.   % claim(M, Name, Arity, PosTable, Groups)

%!  library_file(+Lib, -File, -Module, -Exports) is det.
library_file(Lib, File, M, Exports) :-
    absolute_file_name(library(Lib), File, [file_type(prolog), access(read)]),
    use_module(File),
    module_property(M, file(File)),
    module_property(M, exports(Exports)).

% The analyser's results for the file's own predicates, kept as truth tables and groups.
record_claims(File, M) :-
    analyse(File, [imports(true)], PosPreds),
    findall(N/A-Table, ( member(N/A-pred(A, F, _), PosPreds), A =< 16, bdd_table(F, A, Table) ), Tables),
    analyse(File, [imports(false), domain(both)], BothPreds),
    forall(( member(N/A-Table, Tables),
             memberchk(N/A-pred(A, V, _), BothPreds) ),
           (   sharing_groups(V, A, Groups),
               assertz(claim(M, N, A, Table, Groups))
           )).

% Wrap every predicate with a claim that SWI-Prolog defines in the file as static code.
wrap_claims(M) :-
    forall(( claim(M, N, A, _, _), functor(H, N, A),
             predicate_property(M:H, defined),
             \+ predicate_property(M:H, imported_from(_)),
             \+ predicate_property(M:H, dynamic),
             \+ predicate_property(M:H, foreign) ),
           wrap_predicate(M:H, gnd_exec_check, W, prec_exec_test:checked(M, H, W))).

unwrap_claims(M) :-
    forall(( claim(M, N, A, _, _), functor(H, N, A) ),
           ignore(unwrap_predicate(M:H, gnd_exec_check))).

:- meta_predicate checked(+, +, 0).
checked(M, H, W) :-
    (   nb_current(gnd_checking, true)          % the check's own calls of lists, apply, ...
    ->  call(W)
    ;   H =.. [N|Args],
        ( unchecked(independent(Args)) -> Indep = true ; Indep = false ),
        call(W),
        unchecked(check_exit(M, N, Args, Indep))
    ).

unchecked(G) :-
    setup_call_cleanup(nb_setval(gnd_checking, true), once(G), nb_setval(gnd_checking, false)).

independent(Args) :-
    term_variables(Args, All), length(All, NA),
    foldl(count_vars, Args, 0, NS),
    NS =:= NA.

count_vars(T, N0, N) :- term_variables(T, Vs), length(Vs, K), N is N0 + K.

check_exit(M, N, Args, Indep) :-
    length(Args, A),
    claim(M, N, A, Table, Groups), !,
    flag(gnd_exits, X, X + 1),
    pattern(Args, 0, 0, P),
    (   ord_memberchk(P, Table)
    ->  true
    ;   assertz(violation(pos(M:N/A, Args, P, Table)))
    ),
    (   Indep == true, Groups \== all
    ->  occurrence_sets(Args, Sets),
        forall(member(S, Sets),
               (   memberchk(S, Groups)
               ->  true
               ;   assertz(violation(sharing(M:N/A, Args, S, Groups)))
               ))
    ;   true
    ).
check_exit(_, _, _, _).

% Calls of an exported predicate: every combination up to arity 2, else 1000 drawn at
% random; arguments copied apart, at most five answers within an inference budget, output
% discarded, errors taken as no answer. A goal argument (by the meta-predicate
% declaration) is drawn from a few safe goals, since a list called as a goal loads files.
exercise(M, Extra, N/A) :-
    findall(T, ( common_term(T) ; member(T, Extra) ), Ts),
    functor(H, N, A),
    (   predicate_property(M:H, meta_predicate(Spec)) -> true ; Spec = H ),
    Spec =.. [_|Specs],
    maplist(arg_terms(Ts), Specs, Choices),
    forall(call_args(Choices, Args0),
           (   maplist(copy_term, Args0, Args),
               G =.. [N|Args],
               nb_setval(gnd_checking, false),   % an inference limit met in a cleanup keeps it
               ignore(catch(call_with_inference_limit(forall(limit(5, M:G), true), 20000, _),
                            _, true))
           )).

arg_terms(Ts, S, Gs) :-
    (   integer(S) -> findall(G, safe_closure(S, G), Gs)
    ;   S == ^ -> findall(G, ( safe_closure(0, G) ; G = K^member(K-_, [1-a, 2-b]) ), Gs)
    ;   S == // -> Gs = [[], [a], ([a] ; [])]
    ;   Gs = Ts
    ).

safe_closure(0, G) :- member(G, [true, fail, member(_, [1, a, _]), between(1, 3, _), _ = f(_)]).
safe_closure(1, G) :- member(G, [atom, =(a), length([_])]).
safe_closure(2, G) :- member(G, [=, succ, arg(1)]).
safe_closure(3, G) :- member(G, [atom_concat, dict_fill(null)]).
safe_closure(N, G) :- N > 3, member(G, [format(atom(_))]).

call_args(Choices, Args) :-
    length(Choices, A), A =< 2, !,
    maplist(member_of, Choices, Args).
call_args(Choices, Args) :-
    between(1, 1000, _),
    maplist(pick, Choices, Args).

member_of(Ts, X) :- member(X, Ts).

pick(Ts, X) :- random_member(X, Ts).

check_library(Lib, Exits) :-
    library_file(Lib, File, M, Exports),
    feature_library(Lib, _, Extra),
    retractall(claim(M, _, _, _, _)),
    record_claims(File, M),
    flag(gnd_exits, _, 0),
    setup_call_cleanup(wrap_claims(M),
                       ( set_random(seed(7)), with_null_output(maplist(exercise(M, Extra), Exports)) ),
                       unwrap_claims(M)),
    flag(gnd_exits, Exits, 0).

% print_term/2 writes to user_output itself.
with_null_output(G) :-
    stream_property(Out, alias(user_output)),
    open_null_stream(Null),
    setup_call_cleanup(set_stream(Null, alias(user_output)),
                       with_output_to(string(_), G),
                       ( set_stream(Out, alias(user_output)), close(Null) )).

:- begin_tests(groundness_library_execution).

test(feature_libraries) :-
    retractall(violation(_)),
    retractall(checked_library(_, _)),
    forall(feature_library(L, _, _), ( check_library(L, E), assertz(checked_library(L, E)) )),
    findall(L-E, checked_library(L, E), LEs),
    pairs_values(LEs, Es), sum_list(Es, Total), length(LEs, NF),
    findall(V, violation(V), Vs), length(Vs, NV),
    format(user_error, "execution check: ~D exits checked over ~d library files ~w, ~d violations~n",
           [Total, NF, LEs, NV]),
    forall(( member(V, Vs), V =.. [_, K|_] ), format(user_error, "violation at ~q: ~q~n", [K, V])),
    assertion(Vs == []),
    assertion(\+ member(_-0, LEs)).

:- end_tests(groundness_library_execution).
