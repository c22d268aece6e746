// Loading a trace of recorded predicate calls (bench/README.md gives the format). Everything
// a stub would read from its Prolog terms is read here, before any timing: sets are sorted
// and deduplicated as the host does, term maps become the arrays the renamings take, and for
// BuDDy every reference becomes a dense slot and every renaming a forward map.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>

#include "bench/peers/peer_bench.hpp"
#include "host/predicates.hpp"

namespace peer {

namespace {

// Reads a text file of recorded calls and turns each line into a compact record that can be
// replayed without parsing any text. The small readers at the top convert single fields, and
// load_trace splits a line, picks the readers by the predicate's argument modes and appends the
// result to the trace. Lists go into one shared pool and are addressed by offset and length.
// References become slot numbers through a table that lives from one start call to the next, so
// lines must be processed in file order.
constexpr int kVars = 128;

// The peer operation of each predicate; its argument modes are the stub's own (kPredicates).
struct predicate {
    const char* name;
    trace_op op;
    const char* modes;
};
// A value that marks calls to be counted and then skipped; load_trace never stores it in a call.
constexpr trace_op kPrinting = static_cast<trace_op>(255);
// The modes are fetched during constant evaluation, so a name whose lookup gave a null pointer
// would stop the build rather than fail at run time.
constexpr predicate with_modes(const char* name, trace_op op) {
    return {name, op, bdds::predicate_named(name)->modes};
}
constexpr predicate predicates[] = {
    with_modes("bdd_start", trace_op::start),
    with_modes("bdd_finish", trace_op::finish),
    with_modes("bdd_maximum", trace_op::maximum),
    with_modes("bdd_true", trace_op::true_),
    with_modes("bdd_false", trace_op::false_),
    with_modes("bdd_variable", trace_op::variable),
    with_modes("bdd_and", trace_op::and_),
    with_modes("bdd_or", trace_op::or_),
    with_modes("bdd_implies", trace_op::implies),
    with_modes("bdd_and_list", trace_op::and_list),
    with_modes("bdd_iff", trace_op::iff),
    with_modes("bdd_restrict_var", trace_op::restrict_var),
    with_modes("bdd_restrict", trace_op::restrict_),
    with_modes("bdd_proj_onto_exists", trace_op::proj_onto),
    with_modes("bdd_rename", trace_op::rename),
    with_modes("bdd_reverse_rename", trace_op::reverse_rename),
    with_modes("bdd_tagging", trace_op::tagging),
    with_modes("bdd_rename_apart", trace_op::rename_apart),
    with_modes("bdd_entailed", trace_op::entailed),
    with_modes("bdd_down", trace_op::down),
    with_modes("bdd_print", kPrinting),
    with_modes("bdd_print_dot", kPrinting),
};
// Compares only the number of rows, so a duplicated or misplaced row would still pass.
static_assert(std::size(predicates) == bdds::kPredicateCount, "every predicate has its peer operation");

// An integer as the binding reads one: -2^31..2^32-1, the upper half wrapping to 32 bits.
bool read_word(const std::string& s, std::uint32_t& w) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483648LL || v > 4294967295LL) return false;
    w = static_cast<std::uint32_t>(v);
    return true;
}

// The integers of a list text up to its end or its tail: [1,2,3], [1,2|_]; [] gives none.
bool read_ints(const std::string& s, std::size_t from, char close, std::vector<std::int32_t>& out) {
    std::size_t i = from;
    if (i < s.size() && s[i] == close) return i + 1 == s.size();
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && s[j] != ',' && s[j] != close && s[j] != '|') ++j;
        std::uint32_t w;
        // The end test must come first, because a text that runs out before a delimiter has no
        // s[j] to look at below.
        if (j == s.size() || !read_word(s.substr(i, j - i), w)) return false;
        out.push_back(static_cast<std::int32_t>(w));
        if (s[j] != ',') return true;  // the close, or a tail the host does not read
        i = j + 1;
    }
    // Reached when the text ends just after a comma, or has nothing from the starting position on.
    return false;
}

// A set or a list: anything that is not a list reads as the empty list, as in the host.
bool read_list(const std::string& s, std::vector<std::int32_t>& out) {
    if (s.empty() || s[0] != '[') return true;
    return read_ints(s, 1, ']', out);
}

// A term map name(A1, ..., An) written canonically; an atom is a map of no arguments.
bool read_map(const std::string& s, std::vector<std::int32_t>& out) {
    if (s == "[]") return true;
    std::size_t i = 0;
    // A quoted name may itself contain a parenthesis, so it is skipped as a unit: a backslash
    // hides the next character, and a doubled quote does not end the name.
    if (!s.empty() && s[0] == '\'') {
        for (i = 1; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'')
                ++i;
            else if (s[i] == '\'')
                break;
        }
        ++i;
    } else {
        while (i < s.size() && s[i] != '(') ++i;
    }
    // No argument list follows the name, so this is an atom and out stays as it was.
    if (i >= s.size()) return true;
    if (s[i] != '(' || s.back() != ')') return false;
    return read_ints(s, i + 1, ')', out);
}

// Empty fields are kept: n tabs always give n + 1 fields, which lets the caller check the count
// exactly.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> f;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = line.find('\t', i);
        f.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) return f;
        i = j + 1;
    }
}

// Per variable, where a renaming sends it (-1: quantified away). A target outside 0..127 is
// -1 here: the call succeeded, so the function does not test that variable.
std::vector<std::int8_t> forward_map(const trace_call& c, const std::vector<std::int32_t>& pool) {
    std::vector<std::int8_t> to(kVars, -1);
    // The target is a long long so that the sum formed for rename_apart cannot overflow before its
    // range is checked. Targets that pass fit in an int8_t, whose largest value is 127.
    auto set = [&to](int x, long long target) {
        if (x >= 0 && x < kVars && target >= 0 && target < kVars) to[x] = static_cast<std::int8_t>(target);
    };
    const std::int32_t* a = pool.data() + c.list;
    switch (c.op) {
        case trace_op::rename:  // a[0] = -1; a[x] for x = 1..n
            for (int x = 1; x < c.len && x < kVars; ++x) set(x, a[x]);
            break;
        case trace_op::reverse_rename:  // a[1..n]: a[i] becomes i, the later position winning
            // Ascending order makes the later position win. For arguments (3,5,3) the array is
            // -1,3,5,3: variable 3 is first sent to 1, 5 goes to 2, then 3 is overwritten with 3.
            for (int i = 1; i < c.len; ++i) set(a[i], i);
            break;
        case trace_op::tagging:
            for (int x = 0; x < 64; ++x) set(x, x + 64);
            break;
        case trace_op::rename_apart:
            // With v = 4 and n = 10, variables 0..4 go to 10..14 and the others stay at -1. A
            // negative v moves nothing.
            for (int x = 0; x <= std::min(c.v, kVars - 1); ++x) set(x, static_cast<long long>(x) + c.n);
            break;
        default:
            break;
    }
    return to;
}

}  // namespace

// Returns false with the reason in why. If the file cannot be opened, out is unchanged; after a
// bad line it holds the calls read before that line, so the caller should use it only on success.
bool load_trace(const std::string& path, trace_file& out, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = "cannot open " + path;
        return false;
    }
    out = trace_file{};
    // A path without a slash works too: npos + 1 wraps to 0 and the whole path is the name.
    out.name = path.substr(path.find_last_of('/') + 1);
    std::unordered_map<std::uint32_t, std::int32_t> slot_of;
    std::map<std::vector<std::int8_t>, int> map_index, drop_index;
    // The terminals 0 and 1 exist without any call producing them, so they hold slots 0 and 1 from
    // the outset.
    auto reset_slots = [&] {
        slot_of.clear();
        slot_of[0] = 0;
        slot_of[1] = 1;
    };
    reset_slots();
    std::string line;
    long number = 0;
    auto bad = [&](const std::string& what) {
        why = path + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    std::vector<std::int32_t> items;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so that messages and c.line give the
        // true position in the file.
        ++number;
        if (line.empty() || line[0] == '%') continue;
        const std::vector<std::string> f = split_tabs(line);
        const predicate* p = nullptr;
        for (const predicate& q : predicates)
            if (f[0] == q.name) p = &q;
        if (p == nullptr) return bad("unknown predicate " + f[0]);
        const std::size_t arity = std::strlen(p->modes);
        // Modes hold one character per argument, so a line has the name, the arguments, the arrow
        // and the outcome. The size test guards the index after it.
        if (f.size() != arity + 3 || f[arity + 1] != "->") return bad("not name, arguments, ->, outcome");
        ++out.recorded;
        const std::string& outcome = f[arity + 2];
        // Calls that raised an error are dropped before their arguments are parsed, since these
        // may be unreadable by design of the call.
        if (outcome.rfind("error(", 0) == 0) {
            ++out.errors;
            continue;
        }
        if (p->op == kPrinting) {
            ++out.printing;
            continue;
        }
        trace_call c;
        c.op = p->op;
        c.line = static_cast<std::int32_t>(number);
        int refs = 0, ints = 0;
        bool out_bound = false;
        std::uint32_t bound = 0;
        for (std::size_t j = 0; j < arity; ++j) {
            const std::string& a = f[j + 1];
            std::uint32_t w = 0;
            switch (p->modes[j]) {
                case bdds::kModeBdd: {
                    if (!read_word(a, w))
                        return bad("argument " + std::to_string(j + 1) + " is no reference");
                    const auto it = slot_of.find(w);
                    // A reference is valid only if it is a terminal or the result of an earlier
                    // call since the last start.
                    if (it == slot_of.end()) return bad("reference " + a + " was never produced");
                    (refs == 0 ? c.f : c.g) = w;
                    (refs == 0 ? c.sf : c.sg) = it->second;
                    ++refs;
                    break;
                }
                case bdds::kModeInt:
                    if (!read_word(a, w)) return bad("argument " + std::to_string(j + 1) + " is no integer");
                    (ints == 0 ? c.v : c.n) = static_cast<std::int32_t>(w);
                    ++ints;
                    break;
                case bdds::kModeList:
                case bdds::kModeMap: {
                    items.clear();
                    const bool is_map = p->modes[j] == bdds::kModeMap;
                    if (!(is_map ? read_map(a, items) : read_list(a, items)))
                        return bad("argument " + std::to_string(j + 1) + " cannot be read");
                    if (c.op == trace_op::and_list || c.op == trace_op::iff) {  // a set, as the host reads it
                        std::sort(items.begin(), items.end());
                        items.erase(std::unique(items.begin(), items.end()), items.end());
                    }
                    // Shifts the arguments so that the index equals the variable: m(3,5) is stored
                    // as -1,3,5 with length 3.
                    if (is_map) items.insert(items.begin(), -1);  // map[0]: variable 0 is projected out
                    // An offset rather than a pointer, because the pool may reallocate as later
                    // calls append to it.
                    c.list = static_cast<std::int32_t>(out.pool.size());
                    c.len = static_cast<std::int32_t>(items.size());
                    out.pool.insert(out.pool.end(), items.begin(), items.end());
                    break;
                }
                case bdds::kModeOut:
                    if (a != "_") {
                        if (!read_word(a, bound)) return bad("the output argument is bound to a non-integer");
                        out_bound = true;
                    }
                    break;
            }
        }
        const bool has_out = arity > 0 && p->modes[arity - 1] == bdds::kModeOut;
        c.result_is_ref = has_out && c.op != trace_op::entailed && c.op != trace_op::maximum;
        // A bound output turns the call into a test: true means the result equals the bound word,
        // false that it differs. Any other outcome must be the integer given to an unbound output.
        if (outcome == "true") {
            if (out_bound) c.expect = trace_expect::equal, c.result = bound;
        } else if (outcome == "false") {
            if (!out_bound) return bad("failed with its output unbound");
            c.expect = trace_expect::differ, c.result = bound;
        } else {
            if (!has_out || out_bound || !read_word(outcome, c.result)) return bad("outcome " + outcome);
            c.expect = trace_expect::equal;
        }
        if (c.result_is_ref && c.expect != trace_expect::none) {
            const auto it = slot_of.find(c.result);
            // A new reference takes the current table size as its slot, since the right side of
            // the assignment is evaluated before the insertion: the first one after a reset gets
            // 2. An unknown reference that the result must differ from gets no slot.
            if (it != slot_of.end())
                c.sr = it->second;
            else if (c.expect == trace_expect::equal)
                c.sr = slot_of[c.result] = static_cast<std::int32_t>(slot_of.size());
            // The maximum over the whole trace, which a reset does not lower, so one slot array of
            // this size serves every stretch between starts.
            out.slots = std::max(out.slots, static_cast<int>(slot_of.size()));
        }
        if (c.op == trace_op::rename || c.op == trace_op::reverse_rename || c.op == trace_op::tagging ||
            c.op == trace_op::rename_apart) {
            std::vector<std::int8_t> to = forward_map(c, out.pool);
            // Equal maps share one entry. The index offered is the position the map would take in
            // out.maps, and it is used only if the map is new, which keeps table and vector in
            // step.
            const auto [it, fresh] = map_index.emplace(std::move(to), static_cast<int>(out.maps.size()));
            if (fresh) out.maps.push_back(it->first);
            c.map = it->second;
        }
        // For the list [3,5], entries 3 and 5 are 0 and the other 126 are 1. Duplicates and order
        // do not matter, so the list needs no sorting.
        if (c.op == trace_op::proj_onto) {  // per variable 0..127: 1 when the list leaves it out
            std::vector<std::int8_t> drop(kVars, 1);
            for (int j = 0; j < c.len; ++j)
                if (const std::int32_t x = out.pool[static_cast<std::size_t>(c.list + j)];
                    x >= 0 && x < kVars)
                    drop[static_cast<std::size_t>(x)] = 0;
            const auto [it, fresh] = drop_index.emplace(std::move(drop), static_cast<int>(out.drops.size()));
            if (fresh) out.drops.push_back(it->first);
            c.drop = it->second;
        }
        // After a start the same reference word may name another function, so old slots must not
        // be found again.
        if (c.op == trace_op::start) reset_slots();
        out.calls.push_back(c);
    }
    return true;
}

}  // namespace peer
