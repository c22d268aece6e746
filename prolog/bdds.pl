:- module(bdds,
          [ bdd_start/0,
            bdd_finish/0,
            bdd_maximum/1,
            bdd_true/1,
            bdd_false/1,
            bdd_variable/2,
            bdd_and/3,
            bdd_or/3,
            bdd_implies/3,
            bdd_and_list/2,
            bdd_iff/3,
            bdd_restrict_var/3,
            bdd_restrict/3,
            bdd_proj_onto_exists/3,
            bdd_rename/3,
            bdd_reverse_rename/3,
            bdd_tagging/2,
            bdd_rename_apart/4,
            bdd_entailed/3,
            bdd_down/2,
            bdd_print/1,
            bdd_print_dot/2,
            bdds_version/1,
            bdds_session/1
          ]).

/** <module> Reduced ordered binary decision diagrams for abstract interpretation

A function over the variables 0..127 (the smallest at the root) is an
integer: 0 is false, 1 is true and any other value names one node of the
store, so equal functions are equal integers. References are unsigned
32-bit integers, valid until the next bdd_start/0.

    bdd_start/0              empty the store (every reference becomes invalid)
    bdd_finish/0             do nothing
    bdd_maximum(-Max)        Max = 128, the number of variables
    bdd_true(-F), bdd_false(-F)
    bdd_variable(+V, -F)     F = x_V
    bdd_and(+F, +G, -R)      R = F /\ G;  bdd_or/3: F \/ G;  bdd_implies/3: F -> G
    bdd_and_list(+Vs, -R)    R = the conjunction of the variables Vs
    bdd_iff(+V, +Vs, -R)     R = x_V <-> the conjunction of Vs
    bdd_restrict_var(+V, +F, -R)     R = exists x_V . F
    bdd_restrict(+T, +F, -R)         every variable above T quantified away
    bdd_proj_onto_exists(+F, +Vs, -R) every variable of F not in Vs quantified away
    bdd_rename(+F, +Map, -R)         variable I becomes argument I of the term Map
                                     (-1 quantifies it away; variable 0 is projected out)
    bdd_reverse_rename(+F, +Map, -R) the inverse renaming
    bdd_tagging(+F, -R)              every variable shifted up by 64
    bdd_rename_apart(+F, +N, +Offset, -R) variables 0..N shifted by Offset
    bdd_entailed(+F, +V, -B)         B = 1 if F entails x_V, else 0
    bdd_down(+F, -R)                 closure of F's set-sharing family under intersection
    bdd_print(+F)                    the paths of F to true, on current_output
    bdd_print_dot(+File, +F)         F as a Graphviz DOT graph in File
    bdds_version(-Version)           the version of the loaded binding, e.g. '0.1.0'
    bdds_session(:Goal)              Goal with the store to itself, on an empty store

Bad input raises error(Formal, context(Name/Arity, _)): instantiation_error,
type_error(integer, X) (for a reference also outside -2^31..2^32-1, for any
other integer argument outside -2^31..2^31-1), type_error(atom, File),
domain_error(bdd, X) for an integer that is no live reference,
domain_error(bdd_variable, V), representation_error(max_arity) for a list of
more than 255 elements, type_error(list, L) for a cyclic list,
domain_error(file_name, File) for a name holding a NUL,
permission_error(open, source_sink, File), existence_error(source_sink, File),
io_error(write, File) when the DOT file cannot be written to the end (the
partial file is removed) or resource_error(memory); the store stays as it was.
A fault of the library itself (a bug) raises system_error(bdds_internal_fault).

The store is global to the process: calls from several threads are
serialised, and a bdd_start/0 in one thread invalidates the references of
every thread. Work that must not be broken so runs in bdds_session/1, which
other threads' calls and sessions wait for. bdd_print/1 writes on
current_output, as write/1 does, while it walks the function. A time limit,
an abort or Ctrl-C stops a long call with its own exception; the store stays
consistent and every reference made before stays valid.

@license BSD-2-Clause (the file LICENSE of bdds)
*/

% The binding, bdds_swi, with libbdds beside it. Where they are not found (the build not
% made, or its folder not on the foreign search path), loading says once what to build,
% and each predicate raises that error when called.
:- multifile prolog:message//1.

% Binding is the binding found on the foreign search path, Resource the libbdds beside it
% that it loads (which may not exist); fails where no binding is found. Code that must know
% whether the build is there may call bdds:binding_files/2.
binding_files(Binding, Resource) :-
    absolute_file_name(foreign(bdds_swi), Binding,
                       [file_type(executable), access(read), file_errors(fail)]),
    file_directory_name(Binding, Dir),
    current_prolog_flag(shared_object_extension, Ext),
    file_name_extension(libbdds, Ext, Name),
    directory_file_path(Dir, Name, Resource).

:- meta_predicate bdds_session(0).

:- if(\+ ( binding_files(_, Resource), exists_file(Resource) )).

% What to build, with the paths of the checkout this file is in when it is one.
missing_foreign(Missing, Build) :-
    (   binding_files(_, Resource)
    ->  Missing = resource(Resource)
    ;   current_prolog_flag(shared_object_extension, Ext),
        file_name_extension(bdds_swi, Ext, Binding),
        Missing = binding(Binding)
    ),
    module_property(bdds, file(File)),
    file_directory_name(File, Prolog),
    file_directory_name(Prolog, Root),
    (   installed_pack(Root, Pack)
    ->  Build = pack(Pack, Root)
    ;   directory_file_path(Root, 'CMakeLists.txt', Lists), exists_file(Lists)
    ->  Build = checkout(Root)
    ;   Build = unknown
    ).

% A pack's folder holds pack.pl and CMakeLists.txt as a checkout does; pack_install copied it.
installed_pack(Root, Pack) :-
    directory_file_path(Root, 'pack.pl', Info), exists_file(Info),
    catch(( pack_property(Pack, directory(Dir)), same_file(Dir, Root) ), _, fail),
    !.

prolog:message(bdds(not_built(Missing, Build))) -->
    missing(Missing), [nl], build_hint(Build).

missing(binding(File)) -->
    [ 'library(bdds): the foreign library ~w is not on the foreign search path.'-[File] ].
missing(resource(File)) -->
    [ 'library(bdds): ~w, which the binding loads, does not exist.'-[File] ].

build_hint(pack(Pack, Dir)) -->
    [ 'The pack ~w in ~w was installed without it: its build by pack_install failed or did not run.'-[Pack, Dir], nl,
      'pack_rebuild(~w) builds it again and shows why it fails; pack_remove(~w) removes the pack.'-[Pack, Pack] ].
build_hint(checkout(Root)) -->
    [ 'Build it:  cmake -S ~w -B ~w/build && cmake --build ~w/build'-[Root, Root, Root], nl,
      'and start:  swipl -p library=~w/prolog -p foreign=~w/build'-[Root, Root] ].
build_hint(unknown) -->
    { current_prolog_flag(shared_object_extension, Ext) },
    [ 'Build bdds with CMake and put the folder of bdds_swi.~w on the foreign search path'-[Ext], nl,
      '(-p foreign=Dir: the build folder, or lib/ of the prefix it was installed into),', nl,
      'or install it as a pack (tools/pack.sh, then pack_install/2).' ].

not_built(PI) :-
    missing_foreign(Missing, Build),
    message_to_codes(bdds(not_built(Missing, Build)), Text),
    throw(error(existence_error(foreign_library, bdds_swi), context(PI, Text))).

message_to_codes(Message, Text) :-
    phrase(prolog:message(Message), Lines),
    with_output_to(string(Text0), print_message_lines(current_output, '', Lines)),
    split_string(Text0, "", "\n", [Text]).

term_expansion(not_built_stubs, Clauses) :-
    module_property(bdds, exports(PIs)),
    findall((Head :- not_built(N/A)), (member(N/A, PIs), functor(Head, N, A)), Clauses).
not_built_stubs.

:- initialization(( missing_foreign(Missing, Build),
                    print_message(error, bdds(not_built(Missing, Build))) ), now).

:- else.

:- use_foreign_library(foreign(bdds_swi)).

% The setup takes the session or says busy without waiting (Prolog holds signals back
% there); a busy one waits, interruptibly, and tries again.
bdds_session(Goal) :-
    setup_call_cleanup('$bdds_session_try'(State),
                       session_body(State, Goal),
                       '$bdds_session_end'(State)).

session_body(first, Goal) :- bdd_start, once(Goal).
session_body(nested, Goal) :- once(Goal).
session_body(busy, Goal) :- '$bdds_session_wait', bdds_session(Goal).

:- endif.

%!  bdd_start is det.
%
%   Empties the store: every node is freed and every reference handed out
%   so far becomes invalid (a later call may hand out the same integer for
%   another function).
%
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_finish is det.
%
%   Does nothing; every reference stays valid.

%!  bdd_maximum(-Max) is det.
%
%   Max is the number of variables, 128: variables are 0..Max-1.

%!  bdd_true(-F) is det.
%
%   F is 1, the constant true function.

%!  bdd_false(-F) is det.
%
%   F is 0, the constant false function.

%!  bdd_variable(+V, -F) is det.
%
%   F is the function that is true exactly when variable V is; the same V
%   always gives the same F until the next bdd_start/0.
%
%   @error instantiation_error if V is unbound.
%   @error type_error(integer, X) if V is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd_variable, V) if V is outside 0..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_and(+F, +G, -R) is det.
%
%   R is the conjunction of F and G.
%
%   @error instantiation_error if F or G is unbound.
%   @error type_error(integer, X) if F or G is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F or G is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_or(+F, +G, -R) is det.
%
%   R is the disjunction of F and G.
%
%   @error instantiation_error if F or G is unbound.
%   @error type_error(integer, X) if F or G is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F or G is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_implies(+F, +G, -R) is det.
%
%   R is the implication F -> G, that is (not F) or G.
%
%   @error instantiation_error if F or G is unbound.
%   @error type_error(integer, X) if F or G is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F or G is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_and_list(+Vs, -R) is det.
%
%   R is the conjunction of the variables in the list Vs, taken as a set
%   (order and repeats do not matter); 1 for the empty list. A term that is
%   not a list counts as the empty list, and a partial or improper list is
%   read up to its first tail that is not a list cell.
%
%   @error type_error(integer, X) if an element read from Vs is not an integer in -2^31..2^31-1.
%   @error type_error(list, Vs) if Vs is a cyclic list.
%   @error representation_error(max_arity) if Vs has more elements than the reader holds (255).
%   @error domain_error(bdd_variable, V) if an element of Vs is outside 0..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_iff(+V, +Vs, -R) is det.
%
%   R is the bi-implication between variable V and the conjunction of the
%   variables in the list Vs, read as bdd_and_list/2 reads its list.
%
%   @error instantiation_error if V is unbound.
%   @error type_error(integer, X) if V is not an integer, or lies outside -2^31..2^32-1.
%   @error type_error(integer, X) if an element read from Vs is not an integer in -2^31..2^31-1.
%   @error type_error(list, Vs) if Vs is a cyclic list.
%   @error representation_error(max_arity) if Vs has more elements than the reader holds (255).
%   @error domain_error(bdd_variable, V) if V or an element of Vs is outside 0..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_restrict_var(+V, +F, -R) is det.
%
%   R is F with variable V quantified away existentially: the disjunction
%   of its two cofactors on V. Any integer V is accepted; a variable that F
%   does not test leaves F as it is.
%
%   @error instantiation_error if V or F is unbound.
%   @error type_error(integer, X) if V or F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_restrict(+T, +F, -R) is det.
%
%   R is F with every variable above T quantified away existentially, a
%   function of the variables 0..T only. Any integer T is accepted.
%
%   @error instantiation_error if T or F is unbound.
%   @error type_error(integer, X) if T or F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_proj_onto_exists(+F, +Vs, -R) is det.
%
%   R is F projected onto the variables in the list Vs: every variable of F
%   not in Vs is quantified away existentially.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error type_error(integer, X) if an element of Vs is not an integer in -2^31..2^31-1.
%   @error domain_error(bdd_variable, V) if an element V of Vs lies outside 0..254
%          (an element from 128 to 254 names no variable of F and changes nothing).
%   @error type_error(list, Vs) if Vs is a cyclic list.
%   @error representation_error(max_arity) if Vs has more elements than the reader holds.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_rename(+F, +Map, -R) is det.
%
%   R is F with each variable I (1 =< I =< the arity of the term Map)
%   renamed to the integer argument I of Map; a target of -1, variable 0
%   and variables above the arity of Map are quantified away. An atom Map
%   is a term of no arguments: every variable of F is quantified away.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error type_error(callable, Map) if Map is a number or a string.
%   @error instantiation_error if Map or one of its arguments is unbound.
%   @error type_error(integer, X) if an argument of Map is not an integer in -2^31..2^31-1.
%   @error representation_error(max_arity) if Map has more arguments than the reader holds.
%   @error domain_error(bdd_variable, V) if a variable of F would become V, outside -1..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_reverse_rename(+F, +Map, -R) is det.
%
%   R is F renamed by the inverse of the map of bdd_rename/3: the variable
%   named by argument I of Map becomes variable I, and a variable that no
%   argument names is quantified away. An atom Map is a term of no
%   arguments: every variable of F is quantified away.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error type_error(callable, Map) if Map is a number or a string.
%   @error instantiation_error if Map or one of its arguments is unbound.
%   @error type_error(integer, X) if an argument of Map is not an integer in -2^31..2^31-1.
%   @error representation_error(max_arity) if Map has more arguments than the reader holds.
%   @error domain_error(bdd_variable, N) if Map names a number N outside 0..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_tagging(+F, -R) is det.
%
%   R is F with each variable I of 0..64 renamed to I + 64; variables above
%   64 are quantified away.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error domain_error(bdd_variable, 128) if variable 64 occurs in F.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_rename_apart(+F, +N, +Offset, -R) is det.
%
%   R is F with each variable I of 0..N renamed to I + Offset (a target of
%   -1 quantifies I away); variables above N are quantified away.
%
%   @error instantiation_error if F, N or Offset is unbound.
%   @error type_error(integer, X) if F, N or Offset is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error domain_error(bdd_variable, Target) if a variable of F would become Target, outside -1..127.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_entailed(+F, +V, -B) is det.
%
%   B is 1 if F entails variable V (every assignment that makes F true makes
%   V true), else 0. Any integer V is accepted.
%
%   @error instantiation_error if F or V is unbound.
%   @error type_error(integer, X) if F or V is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.

%!  bdd_down(+F, -R) is det.
%
%   R is the closure under intersection of the set-sharing family that F
%   stands for: the family of the sets of variables that its satisfying
%   assignments make true.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error resource_error(memory) if the store cannot grow.

%!  bdd_print(+F) is det.
%
%   Writes on current_output, as write/1 does, TRUE for 1, FALSE for 0, or
%   one line for each path of F to true, its literals in ascending order:
%   `(0 ~3 5)` for variable 0 true, 3 false and 5 true.
%
%   @error instantiation_error if F is unbound.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, X) if F is an integer that is no live reference.
%   @error I/O errors of the current output stream.

%!  bdd_print_dot(+File, +F) is det.
%
%   Writes F as a Graphviz DOT graph into File (an atom or a string),
%   replacing it; nothing goes to current_output.
%
%   @error instantiation_error if File or F is unbound.
%   @error type_error(atom, File) if File is not text.
%   @error type_error(integer, X) if F is not an integer, or lies outside -2^31..2^32-1.
%   @error domain_error(bdd, F) if F is no live reference.
%   @error domain_error(file_name, File) if File holds a NUL character.
%   @error permission_error(open, source_sink, File) if File cannot be opened for writing.
%   @error existence_error(source_sink, File) if File's folder does not exist.
%   @error io_error(write, _) if writing the file fails; the partial file is removed.

%!  bdds_version(-Version) is det.
%
%   Version is the version the binding and its libbdds were built as, an
%   atom such as '0.1.0': the version of pack.pl, of the shell's
%   `bdds --version` and of libbdds's SONAME (libbdds.so.0 for 0.y.z).

%!  bdds_session(+Goal) is semidet.
%
%   Runs once(Goal) as one session of the store: from its start to its end
%   the store is this thread's, and the calls and sessions of other threads
%   wait for it (a time limit, an abort or a signal ends such a wait with
%   its exception). The outermost session of a thread starts with an empty
%   store (bdd_start/0), so the references it makes are its own and stay
%   valid until it ends; a session inside a session only runs its goal.
%   Inside a session bdd_start/0 empties the store of the session's own
%   functions only, since no other thread uses it meanwhile. The session
%   ends however Goal ends (success, failure, exception, abort); references
%   kept after it may be invalidated by the next session.
