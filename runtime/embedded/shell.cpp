// The shell: reads clauses and runs each as a query in one session (one term store, one
// loaded resource), goals left to right and deterministically, then prints one answer line:
// `true.`, the bindings of the named variables, `false.` or `ERROR: ` and the error term.
// The term heap is reset to its mark after every clause, so a long script runs in the space
// of its largest query. All output goes through stdio's stdout, as the resource's does.
// Ctrl-C (SIGINT) while a query runs asks the library to stop it (glue_interrupted): the
// query ends with error(system_error(interrupted), context(Name/Arity, _)) and the shell goes
// on. Ctrl-C anywhere else, as at the prompt, ends the shell the way SIGINT ends a process.
#include <csignal>
#include <new>

#include "runtime/embedded/embedded.hpp"

namespace bdds::embedded {

namespace {

volatile std::sig_atomic_t query_running = 0;
volatile std::sig_atomic_t interrupt_asked = 0;

#if !defined(_WIN32)
void on_interrupt(int) {
    if (query_running) {
        interrupt_asked = 1;
        return;
    }
    std::signal(SIGINT, SIG_DFL);  // delivered again once this handler returns
    std::raise(SIGINT);
}

void install_interrupt() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction a {};
    a.sa_handler = on_interrupt;
    a.sa_flags = SA_RESTART;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, nullptr);
}
#else
void install_interrupt() {}
#endif

}  // namespace

}  // namespace bdds::embedded

#if !defined(_WIN32)
// The library asks at intervals of its work; a Ctrl-C since the query began says stop, once.
extern "C" __attribute__((visibility("default"))) int glue_interrupted(void) {
    if (bdds::embedded::interrupt_asked == 0) return 0;
    bdds::embedded::interrupt_asked = 0;
    return 1;
}
#endif

namespace bdds::embedded {

void shell::add_predicates(const resource& r) {
    for (const predicate& p : r.predicates) {
        const lookup_key k{host_.terms().atom_of(host_.terms().atom(p.name)),
                           static_cast<std::uint32_t>(p.arity)};
        predicates_.emplace(k, p);  // the first entry of a name and arity wins
    }
}

namespace {

// The answer line of a query, on a line of its own whatever the query printed.
void print_answer(const char* line) {
    if (!console_at_line_start()) std::fputc('\n', stdout);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
}

// Made without the heap, which is what ran out.
constexpr const char* kNoMemory = "ERROR: error(resource_error(memory),_)";

}  // namespace

// Memory running out while a clause is read or run ends that query with resource_error(memory);
// the heap goes back to its mark and the next clause runs.
bool shell::run(std::FILE* in, const std::string& source_name, bool interactive) {
    install_interrupt();
    term_store& t = host_.terms();
    reader rd(in, t, interactive);
    bool clean = true;
    while (!halted_) {
        const heap_mark mark = t.mark();
        try {
            const read_result r = rd.read();
            if (r.status == read_result::end_of_file) break;
            if (r.status == read_result::syntax_error) {
                std::fflush(stdout);
                std::fprintf(stderr, "%s:%d: syntax error: %s\n", source_name.c_str(), r.line,
                             r.message.c_str());
                clean = false;
            } else if (r.status == read_result::no_memory) {
                print_answer(kNoMemory);
            } else {
                run_query(r);
            }
        } catch (const std::bad_alloc&) {
            t.reset(mark);
            print_answer(kNoMemory);
        }
        t.reset(mark);
    }
    return clean;
}

void shell::run_query(const read_result& q) {
    term_store& t = host_.terms();
    word goal = t.deref(q.query);
    // A clause written as a directive or a query runs its goal.
    if (t.kind(goal) == term_kind::compound && t.arity(goal) == 1) {
        const std::string& n = t.atom_text(t.atom_of(goal));
        if (n == ":-" || n == "?-") goal = t.arg(goal, 1);
    }
    word error = 0;
    interrupt_asked = 0;
    query_running = 1;
    const call_outcome outcome = solve(goal, error);
    query_running = 0;
    if (halted_) return;  // halt answers nothing
    std::string line;
    if (outcome == call_outcome::error) {
        line = "ERROR: " + format_term(t, error, true);
    } else if (outcome == call_outcome::failure) {
        line = "false.";
    } else {
        for (const named_variable& v : q.variables) {
            if (v.name.starts_with("_")) continue;
            if (!line.empty()) line += ", ";
            line += v.name + " = " + format_term(t, v.var, true, 699);
        }
        line += line.empty() ? "true." : ".";
    }
    print_answer(line.c_str());
}

namespace {

call_outcome raise(term_store& t, word& error, word formal, word context) {
    error = t.compound(kError, {formal, context});
    return call_outcome::error;
}

}  // namespace

// The goals of a query left to right: conjunctions opened, halt, the built-ins, else a
// predicate of the resource.
call_outcome shell::solve(word goal, word& error) {
    term_store& t = host_.terms();
    std::vector<word> todo{goal};
    while (!todo.empty()) {
        const word g = t.deref(todo.back());
        todo.pop_back();
        if (t.kind(g) == term_kind::variable)
            return raise(t, error, t.atom("instantiation_error"), t.variable());
        if (t.kind(g) == term_kind::integer)
            return raise(t, error, t.compound(t.atom_of(t.atom("type_error")), {t.atom("callable"), g}),
                         t.variable());
        const atom_id name = t.atom_of(g);
        const std::uint32_t n = t.arity(g);
        if (name == kComma && n == 2) {
            todo.push_back(t.arg(g, 2));
            todo.push_back(t.arg(g, 1));
            continue;
        }
        if (name == kHalt && n <= 1) return halt(g, error);
        if (const std::optional<bool> ok = builtin(g)) {
            if (!*ok) return call_outcome::failure;
            continue;
        }
        const call_outcome r = call_predicate(g, error);
        if (r != call_outcome::success) return r;
    }
    return call_outcome::success;
}

// halt/0, or halt/1 with the exit status (kept as the system keeps it, in 8 bits).
call_outcome shell::halt(word g, word& error) {
    term_store& t = host_.terms();
    if (t.arity(g) == 1) {
        const word status = t.deref(t.arg(g, 1));
        const word context = t.compound(
            kContext, {t.compound(kSlash, {term_store::atom_word(kHalt), t.integer(1)}), t.variable()});
        if (t.kind(status) == term_kind::variable)
            return raise(t, error, t.atom("instantiation_error"), context);
        if (t.kind(status) != term_kind::integer)
            return raise(t, error, t.compound(t.atom_of(t.atom("type_error")), {t.atom("integer"), status}),
                         context);
        halt_status_ = static_cast<int>(t.integer_value(status) & 0xFF);
    }
    halted_ = true;
    return call_outcome::success;
}

// true, fail, nl, write/1, =/2, ==/2 and \==/2: whether the goal holds, or nothing for a
// goal that is none of them.
std::optional<bool> shell::builtin(word g) {
    term_store& t = host_.terms();
    const atom_id name = t.atom_of(g);
    const std::uint32_t n = t.arity(g);
    if (n == 0 && name == kTrue) return true;
    if (n == 0 && name == kFail) return false;
    if (n == 0 && name == kNl) {
        std::fputc('\n', stdout);
        return true;
    }
    if (n == 1 && name == kWrite) {
        std::fputs(format_term(t, t.arg(g, 1), false).c_str(), stdout);
        return true;
    }
    if (n == 2 && name == kEquals) return t.unify(t.arg(g, 1), t.arg(g, 2));
    if (n == 2 && name == kIdentical) return t.identical(t.arg(g, 1), t.arg(g, 2));
    if (n == 2 && name == kNotIdentical) return !t.identical(t.arg(g, 1), t.arg(g, 2));
    return std::nullopt;
}

// A predicate of the loaded resource through its stub; a stub that breaks the contract is
// reported on stderr, its answer given all the same.
call_outcome shell::call_predicate(word g, word& error) {
    term_store& t = host_.terms();
    const atom_id name = t.atom_of(g);
    const std::uint32_t n = t.arity(g);
    const auto it = predicates_.find({name, n});
    if (it == predicates_.end()) {
        const word indicator = t.compound(kSlash, {term_store::atom_word(name), t.integer(n)});
        return raise(t, error,
                     t.compound(t.atom_of(t.atom("existence_error")), {t.atom("procedure"), indicator}),
                     indicator);
    }
    args_.clear();
    for (std::uint32_t i = 1; i <= n; ++i) args_.push_back(t.arg(g, i));
    const call_result r = host_.call(it->second.stub, args_);
    if (!r.stack_intact || !r.status_intact) {
        std::fflush(stdout);
        std::fprintf(stderr, "bdds: stub fault: %s/%u returned with %s\n", it->second.name.c_str(), n,
                     !r.stack_intact ? "term references not given back" : "its status word not 1");
    }
    if (r.outcome == call_outcome::error) error = r.error;
    return r.outcome;
}

}  // namespace bdds::embedded
