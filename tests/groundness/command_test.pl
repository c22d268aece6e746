% The documented command, run as a child swipl: its output lines, --paths, --stats,
% several files, what it reports on standard error, and its exit status.

:- module(command_test, [run_analyser/4]).
:- use_module(library(plunit)).
:- use_module(library(lists)).
:- use_module(library(process)).
:- use_module(library(readutil)).
:- use_module(util).
:- use_module(library(bdds), [bdds_version/1]).
:- use_module(library(filesex)).

%!  run_analyser(+Args, -OutLines, -ErrLines, -Status) is det.
%   Gives up after five minutes (Status = timeout).
run_analyser(Args, OutLines, ErrLines, Status) :-
    swipl_command(Args, [Exe|Argv]),
    run_child(Exe, Argv, [], OutLines, ErrLines, Status).

% The analyser with no -p options, run in Dir.
run_bare(Script, Dir, Args, OutLines, ErrLines, Status) :-
    current_prolog_flag(executable, Exe),
    run_child(Exe, ['--no-packs', Script, '--'|Args], [cwd(Dir)], OutLines, ErrLines, Status).

% The child writes into files, so waiting for it with a timeout cannot block on a full
% pipe, and a child that hangs is killed after five minutes.
run_child(Exe, Argv, Options, OutLines, ErrLines, Status) :-
    tmp_file_stream(text, OutFile, OutS),
    tmp_file_stream(text, ErrFile, ErrS),
    process_create(Exe, Argv, [stdin(null), stdout(stream(OutS)), stderr(stream(ErrS)),
                               process(Pid)|Options]),
    close(OutS), close(ErrS),
    process_wait(Pid, Status0, [timeout(300)]),
    (   Status0 == timeout
    ->  process_kill(Pid), process_wait(Pid, _), Status = timeout
    ;   Status0 = exit(Status)
    ),
    maplist(file_lines, [OutFile, ErrFile], [OutLines, ErrLines]).

file_lines(File, Lines) :-
    read_file_to_string(File, Text, []),
    delete_file(File),
    lines(Text, Lines).

lines(Text, Lines) :-
    split_string(Text, "\n", "", Parts),
    exclude(==(""), Parts, Lines).

:- begin_tests(groundness_command).

test(one_line_per_predicate_in_source_order) :-
    program_file(control, File),
    run_analyser([File], Out, Err, Status),
    assertion(Status == 0),
    assertion(Err == []),
    assertion(Out == [ "keys/1: ground on success: [1]",
                       "sizes/2: ground on success: [2]",
                       "safe/2: ground on success: [2]",
                       "greeting/3: ground on success: [1]",
                       "name/3: ground on success: [1]",
                       "first/2: ground on success: []",
                       "(===>)/2: ground on success: []",
                       "member_of/2: ground on success: []",
                       "last_of/2: ground on success: []",
                       "big/1: ground on success: [1]",
                       "counter/1: ground on success: [] (dynamic; this file's clauses alone: [1])",
                       "tick/1: ground on success: []"
                     ]).

% --paths: each function's paths to true, arguments counted from 1.
test(paths) :-
    program_file(lists, File),
    run_analyser(['--paths', File], Out, _, 0),
    assertion(Out == [ "append/3: ground on success: []",
                       "(1 2 3)", "(1 ~2 ~3)", "(~1 ~3)",
                       "nrev/2: ground on success: []",
                       "(1 2)", "(~1 ~2)",
                       "member/2: ground on success: []",
                       "(1)", "(~1 ~2)"
                     ]).

test(paths_of_terminals) :-
    tmp_file_stream(text, File, S),
    format(S, "t(_).~nf(X) :- X = a, fail.~n", []),
    close(S),
    run_analyser(['--paths', File], Out, _, 0),
    delete_file(File),
    assertion(Out == [ "t/1: ground on success: []", "TRUE",
                       "f/1: ground on success: [1] (never succeeds)", "FALSE" ]).

% Syntax errors and clauses it cannot take are reported with file and line and skipped;
% operators come from op/3 and from a used module, clauses from an included file, and
% both branches of an undecidable :- if are read.
test(reader_reports_and_skips) :-
    program_file('reader/main', File),
    run_analyser([File], Out, Err, Status),
    assertion(Status == 0),
    assertion(Out == [ "inc_fact/1: ground on success: [1]",
                       "rule/2: ground on success: []",
                       "after/1: ground on success: [1]",
                       "both/1: ground on success: []",
                       "last/1: ground on success: [1]"
                     ]),
    assertion(Err = [_, _]),
    Err = [E1, E2],
    assertion(sub_string(E1, _, _, _, "main.pl:10: syntax error")),
    assertion(sub_string(E2, _, _, _, "main.pl:20: not a clause")).

% Each file on its own (--separate). Operators of a used module whose header is not its
% first term, and a clause that cannot be read: the predicates it names get no claim, and
% stderr says where.
test(reader_used_module_ops_and_unread_clauses) :-
    program_file('reader/clpfd_user', F1), program_file('reader/unreadable', F2),
    run_analyser(['--separate', F1, F2], Out, Err, 0),
    format(string(H1), "% ~w", [F1]), format(string(H2), "% ~w", [F2]),
    assertion(Out == [ H1,
                       "p/1: ground on success: []",
                       "q/2: ground on success: []",
                       H2,
                       "q/1: ground on success: [] (a clause not read; this file's clauses alone: [1])",
                       "r/1: ground on success: []",
                       "s/1: ground on success: [1]",
                       "t/1: ground on success: [] (a clause not read; this file's clauses alone: [1])"
                     ]),
    assertion(Err = [_, _]),
    Err = [E1, E2],
    assertion(sub_string(E1, _, _, _, "unreadable.pl:3: syntax error")),
    assertion(sub_string(E1, _, _, _, "no claim for predicates named q")),
    assertion(sub_string(E2, _, _, _, "unreadable.pl:6: syntax error")),
    assertion(sub_string(E2, _, _, _, "dynamic, junk, t")).

% --no-imports: calls into other modules give no information, as before imports were read.
% Each file on its own (--separate). Operators of a non-module file that is loaded apply;
% one declared under a condition that cannot be decided takes every claim of the file
% away, as does nothing else.
test(reader_operators_as_loading_does) :-
    program_file('reader/loads_plain', F1), program_file('reader/cond_op', F2),
    run_analyser(['--separate', F1, F2], Out, Err, 0),
    format(string(H1), "% ~w", [F1]), format(string(H2), "% ~w", [F2]),
    assertion(Out == [ H1,
                       "p/1: ground on success: [1]",
                       "r/1: ground on success: [] (a clause not read; this file's clauses alone: [1])",
                       H2,
                       "p/2: ground on success: [] (a clause not read; this file's clauses alone: [])"
                     ]),
    assertion(Err = [_, _]),
    Err = [E1, E2],
    assertion(sub_string(E1, _, _, _, "no claim for predicates named r")),
    assertion(sub_string(E2, _, _, _, "cannot be decided: no claim for any predicate")).

test(no_imports) :-
    program_file(imports, File),
    run_analyser(['--paths', File], Out, _, 0),
    assertion(Out = ["nrev/2: ground on success: []", "(1 2)", "(~1 ~2)"|_]),
    run_analyser(['--paths', '--no-imports', File], Out2, _, 0),
    assertion(Out2 = ["nrev/2: ground on success: []", "TRUE"|_]).

test(sharing_lines) :-
    program_file(lists, File),
    run_analyser(['--domain=sharing', File], Out, _, 0),
    assertion(Out == [ "append/3: sharing: [[1,2,3],[1,3],[2,3]]; ground: []; independent: []",
                       "nrev/2: sharing: [[1,2]]; ground: []; independent: []",
                       "member/2: sharing: [[1,2],[2]]; ground: []; independent: []" ]).

% A predicate wider than the store's 128 variables is printed as no information in both
% domains and both formats, and the file's other predicates are still analysed.
test(wider_than_the_store, [forall(member(Format, [text, prolog]))]) :-
    length(As, 130), maplist(=(a), As), W =.. [w|As],
    tmp_file_stream(text, File, S),
    format(S, "~q.~nv(X, Y) :- X = Y.~n", [W]), close(S),
    atom_concat('--format=', Format, FormatOpt),
    run_analyser(['--domain=both', FormatOpt, File], Out, _, Status),
    delete_file(File),
    assertion(Status == 0),
    (   Format == text
    ->  assertion(Out == [ "w/130: ground on success: [] (arity above 127: not analysed)",
                           "w/130: sharing: all (arity above 127: not analysed)",
                           "v/2: ground on success: []",
                           "v/2: sharing: [[1,2]]; ground: []; independent: []" ])
    ;   assertion(Out == [ "analysis(user:w/130,[ground([]),paths([[]]),sharing(all),independent([]),too_wide])."
                         , "analysis(user:v/2,[ground([]),paths([[1,2],[-1,-2]]),sharing([[1,2]]),independent([])])." ])
    ).

% One fact a predicate, read back as written: names that are operators, the module, each
% domain's facts.
test(prolog_format_reads_back) :-
    program_file(control, File),
    run_analyser(['--domain=both', '--format=prolog', File], Out, _, 0),
    maplist([L, T]>>term_string(T, L), Out, Facts),
    assertion(memberchk(analysis(control:(===>)/2, [ground([]), paths([[1,2],[-1,-2]]),
                                                   sharing([[1,2]]), independent([])]), Facts)),
    assertion(memberchk(analysis(control:counter/1, [_, _, _, _, open([dynamic])]), Facts)),
    length(Facts, 12),
    run_analyser(['--format=prolog', File], [First|_], _, 0),
    assertion(term_string(analysis(control:keys/1, [ground([1]), paths([[1]])]), First)).

% Names print so that they read back, in text and in Prolog format: operators and symbol
% atoms in parentheses (`table` is a prefix operator), quotes where needed.
test(names_read_back) :-
    program_file(read_names, File),
    Want = [(#=)/2, (table)/1, (+)/1, 'hello world'/1, []/1, '[]'/1],
    run_analyser([File], Out, _, 0),
    maplist([L, K]>>( sub_string(L, B, _, _, ": ground"), !, sub_string(L, 0, B, _, KS),
                      term_string(K, KS) ), Out, Keys),
    assertion(Keys =@= Want),
    assertion(Out = ["(#=)/2: ground on success: []"|_]),
    run_analyser(['--format=prolog', File], Out2, _, 0),
    maplist([L, K]>>term_string(analysis(user:K, _), L), Out2, Keys2),
    assertion(Keys2 =@= Want).

% The file's own term_expansion and goal_expansion (/2 and /4) are applied as loading
% applies them (fact(a) becomes p(a) and q(_), pair(b, _) first(b) and second(_),
% ground_it(X) X = g, atomize(X) atom(X), end_of_file adds last(z));
% a hook that cannot run here, or one of a used module that may rewrite a term or goal,
% leaves no claim for what it may change, with one line on standard error.
expansion_case(read_expansion,
               [ "term_expansion/2: ground on success: [] (multifile; this file's clauses alone: [])",
                 "term_expansion/4: ground on success: [] (multifile; this file's clauses alone: [])",
                 "goal_expansion/2: ground on success: [] (multifile; this file's clauses alone: [])",
                 "goal_expansion/4: ground on success: [] (multifile; this file's clauses alone: [])",
                 "p/1: ground on success: [1]", "q/1: ground on success: []",
                 "first/1: ground on success: [1]", "second/1: ground on success: []",
                 "r/1: ground on success: [1]", "s/1: ground on success: [1]",
                 "t/1: ground on success: [1]", "last/1: ground on success: [1]" ],
               []).
expansion_case(read_expansion_fails,
               [ "term_expansion/2: ground on success: [] (a clause not read; this file's clauses alone: [])",
                 "p/1: ground on success: [] (a clause not read; this file's clauses alone: [1])" ],
               ["read_expansion_fails.pl:4: term_expansion of this file cannot be applied here (existence_error(procedure,no_such_helper/2)): no claim for any predicate of this file"]).
expansion_case(read_hooks_goal,
               [ "u/1: ground on success: [] (a clause not read; this file's clauses alone: [])",
                 "v/1: ground on success: [1]" ],
               ["read_hooks_goal.pl:3: goal_expansion of read_hooks_lib.pl may rewrite calls of twice/1, not applied here: no claim for predicates named u"]).
expansion_case(read_hooks_term,
               [ "w/1: ground on success: [] (a clause not read; this file's clauses alone: [])" ],
               ["read_hooks_term.pl:3: term_expansion of read_hooks_lib.pl may rewrite this term, not applied here: no claim for any predicate of this file"]).

test(expansion_hooks, [forall(expansion_case(Prog, WantOut, WantErr))]) :-
    program_file(Prog, File),
    run_analyser([File], Out, Err, 0),
    assertion(Out == WantOut),
    length(WantErr, NE),
    assertion(length(Err, NE)),
    forall(( nth1(I, WantErr, W), nth1(I, Err, E) ), assertion(sub_string(E, _, _, _, W))).

% Hooks of SWI-Prolog's own libraries are run as loading runs them: `:- record` defines
% point_data/3 and the rest, and debug/3 stays a call (p/1 keeps its claim).
test(library_hooks_run) :-
    program_file(read_library_hooks, File),
    run_analyser([File], Out, Err, 0),
    assertion(Err == []),
    assertion(memberchk("point_data/3: ground on success: [1]", Out)),
    assertion(memberchk("make_point/2: ground on success: []", Out)),
    assertion(last(Out, "p/1: ground on success: [1]")).

test(reader_missing_include_no_claims) :-
    program_file('reader/missing_include', File),
    run_analyser([File], Out, Err, 0),
    assertion(Out == [ "p/1: ground on success: [] (a clause not read; this file's clauses alone: [1])",
                       "q/1: ground on success: [] (a clause not read; this file's clauses alone: [])" ]),
    assertion(Err = [_]),
    Err = [E],
    assertion(sub_string(E, _, _, _, "missing_include.pl:2: cannot find included file")).

test(stats_and_several_files) :-
    program_file(lists, F1), program_file(qsort, F2),
    run_analyser(['--stats', F1, F2], Out, Err, 0),
    format(string(H1), "% ~w", [F1]), format(string(H2), "% ~w", [F2]),
    assertion(Out = [H1, _, _, _, H2|_]),
    assertion(length(Out, 8)),
    assertion(Err = [_, _]),
    forall(member(E, Err), assertion(sub_string(E, _, _, _, " clauses, "))).

% One command analyses a module that several files import once and keeps it: the
% results are those of one command a file.
test(several_files_as_one_by_one) :-
    program_file(imports, F1), program_file(autoload, F2), program_file(meta, F3),
    run_analyser(['--domain=both', F1, F2, F3], Out, _, 0),
    findall([H|Lines], ( member(F, [F1, F2, F3]), format(string(H), "% ~w", [F]),
                         run_analyser(['--domain=both', F], Lines, _, 0) ), Parts),
    append(Parts, Want),
    assertion(Out == Want).

% A module that one file imports and the command also names is analysed once, for both
% (inner through reex's reexport), unless a cycle of imports cut that analysis short
% (library(lists): a module it reaches calls back into it): the output is that of one
% command a file.
test(named_and_imported_modules_as_one_by_one) :-
    program_file(imports, F1),
    absolute_file_name(library(lists), F2, [file_type(prolog), access(read)]),
    program_file('modules/reex', F3), program_file('modules/inner', F4),
    Files = [F1, F2, F3, F4],
    run_analyser(Files, Out, _, 0),
    findall([H|Lines], ( member(F, Files), format(string(H), "% ~w", [F]),
                         run_analyser([F], Lines, _, 0) ), Parts),
    append(Parts, Want),
    assertion(Out == Want).

% Files that are not modules, named in one command, are one program: a call in one
% reaches the delete/3 and helper/1 of the other (not library(lists)'s, not unknown),
% and shared/1 has the clauses of both. --separate analyses each on its own.
test(non_module_files_are_one_program) :-
    program_file(read_program_a, A), program_file(read_program_b, B),
    format(string(HA), "% ~w", [A]), format(string(HB), "% ~w", [B]),
    run_analyser([A, B], Out, Err, 0),
    assertion(Err == []),
    assertion(Out == [ HA, "delete/3: ground on success: [3]", "helper/1: ground on success: [1]",
                       "shared/1: ground on success: []",
                       HB, "d/2: ground on success: [2]", "e/1: ground on success: [1]",
                       "shared/1: ground on success: []" ]),
    run_analyser(['--separate', A, B], Out2, _, 0),
    assertion(Out2 == [ HA, "delete/3: ground on success: [3]", "helper/1: ground on success: [1]",
                        "shared/1: ground on success: [1]",
                        HB, "d/2: ground on success: []", "e/1: ground on success: []",
                        "shared/1: ground on success: []" ]).

% What a file of the program leaves in force is in force for the files after it: its
% operator (===>) and its term_expansion hook (twice(a) gives single(a) too).
test(program_files_in_order) :-
    program_file(read_program_hooks, A), program_file(read_program_uses, B),
    format(string(HA), "% ~w", [A]), format(string(HB), "% ~w", [B]),
    run_analyser([A, B], Out, Err, 0),
    assertion(Err == []),
    assertion(Out == [ HA, "term_expansion/2: ground on success: [] (multifile; this file's clauses alone: [])",
                       HB, "(===>)/2: ground on success: []", "twice/1: ground on success: [1]",
                       "single/1: ground on success: [1]" ]).

test(missing_file_exit_1) :-
    run_analyser(['/nonexistent/none.pl'], Out, Err, Status),
    assertion(Status == 1),
    assertion(Out == []),
    assertion(Err = [_]),
    Err = [E],
    assertion(sub_string(E, _, _, _, "cannot open: No such file or directory")).

test(help_on_stdout) :-
    run_analyser(['--help'], Out, Err, 0),
    assertion(Err == []),
    forall(member(O, ["--domain=", "--format=", "--paths", "--stats", "--no-imports", "--separate", "-r DIR",
                      "--version", "--help"]),
           assertion(( member(L, Out), sub_string(L, _, _, _, O) ))).

test(version) :-
    bdds_version(V),
    format(string(Want), "analyse.pl (bdds) ~w", [V]),
    run_analyser(['--version'], Out, _, 0),
    assertion(Out == [Want]).

% A directory, named alone or with -r, is every .pl file under it, one block each in the
% order of their paths; an empty file has one line.
test(directory_and_empty_file) :-
    tmp_file(gnd_dir, Dir),
    directory_file_path(Dir, sub, Sub),
    make_directory_path(Sub),
    directory_file_path(Dir, 'b.pl', B), directory_file_path(Sub, 'a.pl', A),
    directory_file_path(Dir, 'c.txt', C),
    write_file(B, "p(a).\n"), write_file(A, ""), write_file(C, "q(a).\n"),
    run_analyser([Dir], Out, Err, 0),
    run_analyser(['-r', Dir], Out2, _, 0),
    delete_directory_and_contents(Dir),
    format(string(HB), "% ~w", [B]), format(string(HA), "% ~w", [A]),
    assertion(Err == []),
    assertion(Out == [HB, "p/1: ground on success: [1]", HA, "no predicates"]),
    assertion(Out2 == Out).

% As root every file is readable, so there is nothing to see.
test(unreadable_file_reason, [condition(\+ running_as_root)]) :-
    tmp_file_stream(text, File, S), format(S, "p(a).~n", []), close(S),
    chmod(File, -(r)),
    run_analyser([File], Out, [E], Status),
    delete_file(File),
    assertion(Status-Out == 1-[]),
    assertion(sub_string(E, _, _, _, "cannot open: Permission denied")).

test(usage_exit_2) :-
    run_analyser([], _, Err, Status),
    assertion(Status == 2),
    assertion(Err = [_|_]).

% It finds library(bdds) from its own place, so it runs from / on an absolute path, when
% the checkout's build/ holds the binding (as in this test run, or it is not checked).
test(from_root_directory, [condition(checkout_build)]) :-
    analyser_script(Script),
    program_file(lists, File0), absolute_file_name(File0, File),
    run_bare(Script, '/', [File], Out, Err, Status),
    assertion(Status == 0),
    assertion(Err == []),
    assertion(Out = ["append/3: ground on success: []"|_]).

% Copied where no build is: one message saying what to build, exit 1.
test(no_build_one_message) :-
    analyser_script(Script),
    file_directory_name(Script, Dir),
    tmp_file(gnd, Tmp),
    directory_file_path(Tmp, analyser, Copy),
    make_directory_path(Copy),
    directory_file_path(Dir, '*.pl', Pattern),
    expand_file_name(Pattern, Sources),
    forall(member(From, Sources), copy_file(From, Copy)),
    directory_file_path(Copy, 'analyse.pl', Script2),
    run_bare(Script2, '/', ['x.pl'], Out, Err, Status),
    delete_directory_and_contents(Tmp),
    assertion(Status == 1),
    assertion(Out == []),
    assertion(Err = [_|_]),
    Err = [First|_],
    assertion(sub_string(First, _, _, _, "library(bdds) is not built")).

:- end_tests(groundness_command).

write_file(File, Text) :-
    setup_call_cleanup(open(File, write, S), write(S, Text), close(S)).

running_as_root :-
    catch(( process_create(path(id), ['-u'], [stdout(pipe(Out))]),
            read_string(Out, _, Id), close(Out) ), _, fail),
    split_string(Id, "", " \n", ["0"]).

checkout_build :-
    analyser_script(Script),
    file_directory_name(Script, Dir),
    directory_file_path(Dir, '../build/bdds_swi.so', So),
    exists_file(So).
