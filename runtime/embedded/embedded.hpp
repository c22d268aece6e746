// Our embedded Prolog host: a term store, the term-reference stack with the call frame and
// the twelve host functions over them, the loader of a foreign resource, the term reader and
// writer, and the `bdds` shell that runs goal scripts against a loaded resource.
//
// Invariants: a term word is either an atom (tag 1) or the index of a heap cell (tag 0, index
// >= 1); word 0 is never a term. Heap cells only go away when a query ends (reset to a mark),
// never while a call runs. The slot table is allocated once and never moves. Nothing here is
// recursive in the size of a term except the reader, which bounds its nesting.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/host_interface.h"

namespace bdds::embedded {

using word = SP_word;
using atom_id = std::uint32_t;

// ---------------------------------------------------------------------------------------
// Term store (terms.cpp)

enum class term_kind : std::uint8_t { variable, integer, atom, compound };

// Atoms interned when the store is made, in this order, so their ids are constants.
enum well_known_atom : atom_id {
    kNil,           // []
    kDot,           // '.'
    kError,         // error
    kContext,       // context
    kSlash,         // /
    kComma,         // ','
    kTrue,          // true
    kFail,          // fail
    kNl,            // nl
    kWrite,         // write
    kEquals,        // =
    kIdentical,     // ==
    kNotIdentical,  // \==
    kMinus,         // -
    kHalt,          // halt
    kWellKnownCount
};

struct heap_mark {
    std::size_t cells;
    std::size_t args;
};

class term_store {
public:
    // level_step: the room between new cells' levels (a test makes it small, so that every
    // few bindings renumber the heap).
    explicit term_store(std::int64_t level_step = std::int64_t{1} << 24);

    // Makers.
    word atom(std::string_view text);
    static word atom_word(atom_id a) { return (static_cast<word>(a) << 2) | 1u; }
    word integer(std::int64_t value);
    word variable();
    word compound(atom_id name, std::span<const word> args);
    word compound(atom_id name, std::initializer_list<word> args) {
        return compound(name, std::span<const word>(args.begin(), args.size()));
    }

    // Readers; every one takes any word, bound or not, and dereferences it first.
    bool valid(word w) const;
    word deref(word w) const;
    term_kind kind(word w) const;  // of the dereferenced term
    std::int64_t integer_value(word w) const;
    atom_id atom_of(word w) const;            // atom, or the name of a compound
    std::uint32_t arity(word w) const;        // 0 for atoms
    word arg(word w, std::uint32_t i) const;  // 1-based
    const std::string& atom_text(atom_id a) const { return atoms_[a]; }
    std::size_t atom_count() const { return atoms_.size(); }

    // Unification with the occurs check (no cyclic term is ever made), and identity.
    bool unify(word a, word b);
    bool identical(word a, word b) const;

    heap_mark mark() const { return {cells_.size(), args_.size()}; }
    void reset(heap_mark m);

private:
    // Every edge of the term graph (a compound to an argument cell, a bound variable to its
    // value) goes from a higher level to a lower one, so the search for a variable in a term
    // never enters a cell below the variable's level.
    struct cell {
        term_kind kind;
        std::uint32_t arity;  // compound
        atom_id name;         // compound
        std::uint32_t seen;   // the occurs check's visit stamp
        std::int64_t value;   // integer value; variable binding (0 unbound); compound's first arg
        std::int64_t level;
    };
    static bool is_atom_word(word w) { return (w & 3u) == 1u; }
    static std::size_t cell_index(word w) { return static_cast<std::size_t>(w >> 2); }
    static word cell_word(std::size_t i) { return static_cast<word>(i) << 2; }
    word push_cell(term_kind kind, std::uint32_t arity, atom_id name, std::int64_t value);
    std::uint32_t child_count(const cell& c) const;
    word child(const cell& c, std::uint32_t i) const;
    std::uint32_t next_stamp();
    bool occurs(std::size_t var_cell, word t);
    template <typename OnVariable>
    bool walk_pairs(word a, word b, OnVariable on_variable) const;
    void relevel_all();
    void bind(std::size_t var_cell, word t) { cells_[var_cell].value = static_cast<std::int64_t>(t); }

    std::vector<cell> cells_;  // cell 0 is never used
    std::int64_t level_step_;
    std::int64_t next_level_ = 0;
    std::uint32_t stamp_ = 0;
    bool relevel_pending_ = false;
    std::vector<std::size_t> found_;  // scratch of the graph walks, kept between calls
    std::vector<std::pair<std::size_t, std::uint32_t>> path_;
    std::vector<word> args_;
    std::vector<std::string> atoms_;
    std::unordered_map<std::string, atom_id> atom_ids_;
};

// ---------------------------------------------------------------------------------------
// Host: the term-reference stack, call frames and the twelve host functions (host.cpp)

constexpr std::size_t kSlotCapacity = 1u << 16;

enum class call_outcome { success, failure, error };

struct call_result {
    call_outcome outcome;
    word error;          // the raised term when outcome is error
    bool stack_intact;   // the stub gave back every term reference it took
    bool status_intact;  // the frame's status word was 1 on return
    int rc;              // what the stub returned
};

class host {
public:
    host();
    term_store& terms() { return terms_; }

    // Term references.
    SP_term_ref new_refs(long count);
    void reset_refs(SP_term_ref first);
    SP_term_ref top() const { return top_; }
    bool valid_ref(SP_term_ref r) const { return r >= 0 && r < top_; }
    word slot(SP_term_ref r);  // the term held, or a fresh variable for a bad ref or word
    void set_slot(SP_term_ref r, word w);
    SP_word* slots() { return slots_.get(); }

    // Calls a stub with a frame over `args`; pending errors become the error outcome.
    call_result call(SP_stub stub, std::span<const word> args);

    // The host functions' work, also called directly by tests.
    void record_error(const char* name, int arity, int argno, int code, SP_word culprit);
    const char* call_text(std::string_view text);  // stays valid until the call ends
    word culprit_term(int code, SP_word culprit);
    word error_term(word formal, const char* name, int arity);
    word formal_term(int code, word culprit);
    SP_call_frame* current_frame() const { return frame_; }
    std::optional<word> pending_error() const { return pending_; }
    void refuse_file_name() { refused_file_name_ = true; }

    // For tests, a host that leaves the status word set when it records an error (the
    // interface leaves clearing it to the host), and the argument number of the last report.
    void keep_status_on_error(bool keep) { keep_status_ = keep; }
    int last_argno() const { return last_argno_; }

private:
    term_store terms_;
    std::unique_ptr<SP_word[]> slots_;
    SP_term_ref top_ = 0;
    SP_call_frame* frame_ = nullptr;
    std::optional<word> pending_;
    std::vector<std::unique_ptr<char[]>> call_texts_;
    bool refused_file_name_ = false;
    bool keep_status_ = false;
    int last_argno_ = 0;
};

// The one host the C functions work on.
host& the_host();

// ---------------------------------------------------------------------------------------
// Loader (loader.cpp)

struct predicate {
    std::string name;
    int arity;
    SP_stub stub;
};

struct resource {
    void* handle = nullptr;
    std::vector<predicate> predicates;
    std::uint32_t tag = 0;
    bool vars1_written = false;  // the 8th word received the resource's second storage word
};

// Opens `path`, registers it through sp_main_bdds and walks the tables up to the null stub.
// On failure returns nothing and says why in `why`.
std::optional<resource> load_resource(const std::string& path, std::string& why);
// BDDS_LIBRARY when set, else libbdds.so beside the running executable, else (an installed
// shell) the SONAME libbdds.so.MAJOR for the dynamic loader to find.
std::string default_resource_path();

// ---------------------------------------------------------------------------------------
// Reader (reader.cpp)

struct named_variable {
    std::string name;
    word var;
};

struct read_result {
    enum status { term, end_of_file, syntax_error, no_memory } status;
    word query = 0;
    std::vector<named_variable> variables;  // in order of first appearance, `_` excluded
    int line = 0;                           // of a syntax error
    std::string message;
};

constexpr int kMaxNesting = 2000;

class reader {
public:
    // An interactive reader (standard input on a terminal) prompts for each line.
    reader(std::FILE* in, term_store& terms, bool interactive = false);
    ~reader();
    reader(const reader&) = delete;
    reader& operator=(const reader&) = delete;
    // Reads the next clause; after a syntax error, or memory running out (no_memory), input is
    // skipped past the next full stop.
    read_result read();
    struct impl;

private:
    std::unique_ptr<impl> impl_;
};

// Parses one clause from text (tests).
read_result read_from_string(std::string_view text, term_store& terms);

// ---------------------------------------------------------------------------------------
// Writer (writer.cpp)

// writeq when `quoted`, else write; `max_priority` is that of the context (1200 at top).
std::string format_term(const term_store& terms, word t, bool quoted, int max_priority = 1200);

// Operator table shared by reader and writer.
enum class op_type { xfx, xfy, yfx, fy, fx };
struct op_def {
    int priority;
    op_type type;
};
std::optional<op_def> infix_op(std::string_view name);
std::optional<op_def> prefix_op(std::string_view name);
bool is_op(std::string_view name);
bool is_symbol_char(int c);
bool is_alnum_char(int c);  // letters, digits, _ and bytes above 127

// ---------------------------------------------------------------------------------------
// Console (console.cpp): stdout that remembers whether the last byte out ended a line.

void install_console();
bool console_at_line_start();  // always true when the console is not installed
// Writes a prompt and flushes; the answer that follows starts where the user's line ended.
void console_prompt(const char* text);
// The input of an interactive reader ended: the terminal's next line starts afresh.
void console_end_of_input();

// ---------------------------------------------------------------------------------------
// Shell (shell.cpp)

class shell {
public:
    explicit shell(host& h) : host_(h) {}
    void add_predicates(const resource& r);
    // Runs every clause of `in`, prompting when `interactive`; returns false when a syntax
    // error was met.
    bool run(std::FILE* in, const std::string& source_name, bool interactive = false);
    // Runs one query already read: its goals, then its answer line.
    void run_query(const read_result& q);
    // After halt/0 or halt/1 the shell reads nothing more; halt(N) gives the exit status N.
    bool halted() const { return halted_; }
    std::optional<int> halt_status() const { return halt_status_; }

private:
    struct lookup_key {
        atom_id name;
        std::uint32_t arity;
        bool operator==(const lookup_key&) const = default;
    };
    struct key_hash {
        std::size_t operator()(const lookup_key& k) const { return (std::size_t{k.name} << 8) ^ k.arity; }
    };
    call_outcome solve(word goal, word& error);
    call_outcome halt(word goal, word& error);
    std::optional<bool> builtin(word goal);
    call_outcome call_predicate(word goal, word& error);

    host& host_;
    std::unordered_map<lookup_key, predicate, key_hash> predicates_;
    std::vector<word> args_;  // a call's arguments, kept from call to call
    bool halted_ = false;
    std::optional<int> halt_status_;
};

}  // namespace bdds::embedded
