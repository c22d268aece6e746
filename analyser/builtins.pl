% The groundness of built-in and well-known library predicates on success, as a formula
% over their argument terms. A term stands for the conjunction "all its variables are
% ground". Formulas:
%   true, false, and(Fs), unify(T1, T2), ground(T), iff(T1, T2), imp(T1, T2),
%   cond(T1, T2)   (when T1 is ground at the call, T2 is ground after it: copy_term/2)
% Every formula must hold of every success and go on holding under further
% instantiation (which is why copy_term/2 is cond/2 and not imp/2). Predicates not listed
% here, and not defined in the analysed file, give no information (true). Control
% constructs and meta-calls are handled by abstract.pl.
%
% For set-sharing, a built-in's model keeps what its formula says is ground and adds
% that the variables of its aliasing term may come to share with each other (every
% union of the sharing groups that meet them): by default the whole goal, which is
% sound for any built-in that acts as a substitution; [] for those listed under
% no_alias/1, which bind nothing but what their formula grounds, or only variables to
% terms of fresh variables (functor/3, length/2). =/2 is abstract unification.

:- module(analyser_builtins, [gnd_builtin/2, gnd_builtin_sharing/2]).
:- use_module(library(lists)).

:- discontiguous builtin/2.

%!  gnd_builtin(+Goal, -Formula) is semidet.
gnd_builtin(G, F) :- builtin(G, F), !.

%!  gnd_builtin_sharing(+Goal, -Model) is semidet.
%   Model is false, unify(T1, T2) or sharing(Ground, Alias): every variable of the term
%   Ground is ground on success, and the variables of Alias may share.
gnd_builtin_sharing(G, M) :-
    gnd_builtin(G, F),
    (   F = unify(A, B) -> M = unify(A, B)
    ;   F == false -> M = false
    ;   ground_terms(F, Gs, []),
        ( no_alias(G) -> Alias = [] ; alias(G, Alias) -> true ; Alias = G ),
        M = sharing(Gs, Alias)
    ).

ground_terms(ground(T), [T|L], L) :- !.
ground_terms(and(Fs), L0, L) :- !, foldl_ground(Fs, L0, L).
ground_terms(_, L, L).

foldl_ground([], L, L).
foldl_ground([F|Fs], L0, L) :- ground_terms(F, L0, L1), foldl_ground(Fs, L1, L).

% Built-ins that alias only some of their arguments.
alias(copy_term(_, B), B).
alias(term_to_atom(T, _), T).
alias(term_string(T, _), T).
alias(nb_getval(_, V), V).
alias(b_getval(_, V), V).
alias(current_prolog_flag(_, V), V).
alias(atom_to_term(_, T, B), T-B).

no_alias(G) :-
    functor(G, N, A),
    no_alias(N, A), !.

no_alias(true, 0).
no_alias(otherwise, 0).
no_alias(!, 0).
no_alias(==, 2).
no_alias(\==, 2).
no_alias(\=, 2).
no_alias(@<, 2).
no_alias(@>, 2).
no_alias(@=<, 2).
no_alias(@>=, 2).
no_alias(=@=, 2).
no_alias(\=@=, 2).
no_alias(?=, 2).
no_alias(compare, 3).
no_alias(is_assoc, 1).
no_alias(var, 1).
no_alias(nonvar, 1).
no_alias(compound, 1).
no_alias(callable, 1).
no_alias(is_list, 1).
no_alias(is_dict, 1).
no_alias(must_be, 2).
no_alias(is_of_type, 2).
no_alias(functor, 3).
no_alias('$gnd_sink', 1).
no_alias(format, 3).
no_alias(length, 2).
no_alias(nb_setval, 2).
no_alias(b_setval, 2).
no_alias(get_char, 2).
no_alias(get_code, 2).
no_alias(peek_char, 2).
no_alias(peek_code, 2).

% Success and failure.
builtin(true, true).
builtin(otherwise, true).
builtin(!, true).
builtin(fail, false).
builtin(false, false).
builtin(halt, false).
builtin(halt(_), false).
builtin(abort, false).
builtin(throw(_), false).
% library(error): these throw.
builtin(type_error(_, _), false).
builtin(domain_error(_, _), false).
builtin(existence_error(_, _), false).
builtin(existence_error(_, _, _), false).
builtin(permission_error(_, _, _), false).
builtin(instantiation_error(_), false).
builtin(uninstantiation_error(_), false).
builtin(representation_error(_), false).
builtin(resource_error(_), false).
builtin(syntax_error(_), false).

% Unification and comparison.
builtin(A = B, unify(A, B)).
builtin(unify_with_occurs_check(A, B), unify(A, B)).
builtin(A == B, iff(A, B)).
builtin(_ \== _, true).
builtin(_ \= _, true).
builtin(_ @< _, true).
builtin(_ @> _, true).
builtin(_ @=< _, true).
builtin(_ @>= _, true).
builtin(_ =@= _, true).
builtin(_ \=@= _, true).
builtin(?=(_, _), true).
builtin(compare(O, _, _), ground(O)).

% Arithmetic.
builtin(A is B, ground(A-B)).
builtin(A =:= B, ground(A-B)).
builtin(A =\= B, ground(A-B)).
builtin(A < B, ground(A-B)).
builtin(A > B, ground(A-B)).
builtin(A =< B, ground(A-B)).
builtin(A >= B, ground(A-B)).
builtin(succ(A, B), ground(A-B)).
builtin(plus(A, B, C), ground(A-B-C)).
builtin(between(A, B, C), ground(A-B-C)).

% Type tests.
builtin(atom(A), ground(A)).
builtin(atomic(A), ground(A)).
builtin(number(A), ground(A)).
builtin(integer(A), ground(A)).
builtin(float(A), ground(A)).
builtin(rational(A), ground(A)).
builtin(string(A), ground(A)).
builtin(blob(A, T), ground(A-T)).
builtin(ground(A), ground(A)).
builtin(is_assoc(_), true).
builtin(var(_), true).
builtin(nonvar(_), true).
builtin(compound(_), true).
builtin(callable(_), true).
builtin(is_list(_), true).
builtin(is_dict(_), true).
builtin(must_be(Type, X), F) :- type_formula(Type, X, F).
builtin(is_of_type(Type, X), F) :- type_formula(Type, X, F).

% Nothing is said of the type itself: must_be(oneof([a, f(_)]), a) succeeds.
type_formula(Type, X, ground(X)) :-
    nonvar(Type), ground_type(Type), !.
type_formula(_, _, true).

ground_type(T) :-
    memberchk(T, [integer, atom, atomic, boolean, nonneg, positive_integer, negative_integer,
                  number, float, rational, string, text, char, code, chars, codes,
                  encoding]), !.
ground_type(oneof(_)).
ground_type(list(T)) :- nonvar(T), ground_type(T).
ground_type(between(_, _)).

% Term construction and access.
builtin(functor(_, N, A), ground(N-A)).
builtin(arg(N, T, A), and([ground(N), imp(T, A)])).
builtin(T =.. L, F) :-                      % the name is atomic
    (   nonvar(L), L = [N|As] -> F = and([ground(N), iff(T, As)]) ; F = iff(T, L) ).
builtin(nth0(I, L, E), and([ground(I), imp(L, E)])).
builtin(nth1(I, L, E), and([ground(I), imp(L, E)])).
builtin(copy_term(A, B), cond(A, B)).
builtin(term_variables(T, Vs), iff(T, Vs)).
builtin(setarg(N, _, _), ground(N)).
builtin(nb_setarg(N, _, _), ground(N)).
builtin(numbervars(T, S, E), ground(T-S-E)).
builtin(term_to_atom(_, A), ground(A)).
builtin(term_string(_, S), ground(S)).
builtin('$gnd_sink'(Sink), F) :- sink_formula(Sink, F).   % with_output_to/2
builtin(format(Sink, _, _), F) :- sink_formula(Sink, F).
builtin(sformat(S, _, _), ground(S)).
builtin(tab(N), ground(N)).

sink_formula(Sink, ground(X)) :-
    nonvar(Sink), Sink =.. [K, X], memberchk(K, [atom, string, codes, chars]), !.
sink_formula(_, true).

% Atoms and strings: every argument is text or a number on success.
builtin(G, ground(G)) :-
    functor(G, N, A),
    text_predicate(N, A).

text_predicate(atom_codes, 2).
text_predicate(atom_chars, 2).
text_predicate(char_code, 2).
text_predicate(atom_length, 2).
text_predicate(atom_number, 2).
text_predicate(number_codes, 2).
text_predicate(number_chars, 2).
text_predicate(atom_string, 2).
text_predicate(number_string, 2).
text_predicate(string_chars, 2).
text_predicate(string_codes, 2).
text_predicate(string_code, 3).
text_predicate(string_to_atom, 2).
text_predicate(string_length, 2).
text_predicate(string_lower, 2).
text_predicate(string_upper, 2).
text_predicate(upcase_atom, 2).
text_predicate(downcase_atom, 2).
text_predicate(term_to_string, 2).
text_predicate(name, 2).
text_predicate(atom_concat, 3).
text_predicate(string_concat, 3).
text_predicate(atomic_list_concat, 2).
text_predicate(atomic_list_concat, 3).
text_predicate(split_string, 4).
text_predicate(sub_atom, 5).
text_predicate(sub_string, 5).
text_predicate(sub_atom_icasechk, 3).
text_predicate(get_char, 1).
text_predicate(get_code, 1).
text_predicate(peek_char, 1).
text_predicate(peek_code, 1).
text_predicate(get_byte, 1).
text_predicate(current_op, 3).

% Lists, sorting, global variables, streams, flags.
builtin(length(_, N), ground(N)).
builtin(msort(L, S), iff(L, S)).
builtin(sort(L, S), iff(L, S)).
% With @< and @> elements equal by key are dropped, so S can be ground while L is not.
builtin(sort(K, O, L, S), and([ground(K-O), F])) :-
    ( ( O == (@=<) ; O == (@>=) ) -> F = iff(L, S) ; F = imp(L, S) ).
builtin(keysort(L, S), iff(L, S)).
builtin(predsort(_, L, S), imp(L, S)).
builtin(atom_to_term(A, _, _), ground(A)).
builtin(nb_getval(K, _), ground(K)).
builtin(b_getval(K, _), ground(K)).
builtin(nb_setval(K, _), ground(K)).
builtin(b_setval(K, _), ground(K)).
builtin(get_char(_, C), ground(C)).
builtin(get_code(_, C), ground(C)).
builtin(peek_char(_, C), ground(C)).
builtin(peek_code(_, C), ground(C)).
builtin(open(F, M, S), ground(F-M-S)).
builtin(open(F, M, S, _), ground(F-M-S)).
builtin(current_prolog_flag(F, _), ground(F)).
