// The comparison walk, the BuDDy images of renamings and projections, the predicate caller
// over the embedded host, and the population of one random sequence.
#include "differential/harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "host/host_interface.h"
#include "runtime/embedded/embedded.hpp"

namespace bdds::differential {
namespace {

// The population keeps this many slots for a whole sequence: the constructor fills them, and admit
// overwrites a slot rather than adding one.
constexpr int kPopulation = 32;
// Larger results are compared but do not breed. With one-slot caches every operation walks
// paths rather than nodes, so that build breeds smaller functions.
constexpr int kAdmitNodes = COMPUTED_TABLE_SIZE == 1 ? 300 : 3000;

// Constants test no variable, so the variable is printed just for inner nodes; on BuDDy's side ids
// 0 and 1 are the constants.
std::string describe(bdd ours, int theirs) {
    std::ostringstream s;
    s << "ours " << ours;
    if (!IS_TERMINAL(ours)) s << " (x" << node_at(ours).value << ")";
    s << ", BuDDy's node " << theirs;
    if (theirs > 1) s << " (x" << peer::raw_var(theirs) << ")";
    return s.str();
}

}  // namespace

// Walks both graphs in step from their roots and grows two maps that must stay inverse to each
// other. Each of our nodes gets one partner and is expanded once, so the cost follows the number
// of nodes, not of paths. The first disagreement popped from the stack is the one reported.
std::string compare(bdd ours, peer::fn theirs) {
    std::unordered_map<bdd, int> to_theirs;
    std::unordered_map<int, bdd> to_ours;
    std::vector<std::pair<bdd, int>> todo{{ours, peer::root(theirs)}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        const auto seen = to_theirs.find(a);
        if (seen != to_theirs.end()) {
            // A node met again with the same partner needs no second descent, because its children
            // were queued the first time.
            if (seen->second != b) return "one node of ours stands for two functions: " + describe(a, b);
            continue;
        }
        // Here a is new, so a partner already recorded for b is another node of ours: the store
        // would hold one function twice.
        const auto back = to_ours.find(b);
        if (back != to_ours.end()) return "two nodes of ours stand for one function: " + describe(a, b);
        to_theirs.emplace(a, b);
        to_ours.emplace(b, a);
        // Constants must carry the same number on both sides. An inner node paired with a constant
        // also ends here as a difference, so the code below reads the fields of two inner nodes.
        if (IS_TERMINAL(a) || b <= 1) {
            if (static_cast<int>(a) != b) return "the graphs differ at " + describe(a, b);
            continue;
        }
        const node& n = node_at(a);
        if (n.value != peer::raw_var(b)) return "the graphs test different variables at " + describe(a, b);
        // The else-children go together and the then-children go together; crossing them would
        // compare a function with its mirror image.
        todo.push_back({n.fa, peer::raw_low(b)});
        todo.push_back({n.tr, peer::raw_high(b)});
    }
    return {};
}

// Marks the variable of every reachable inner node. Scanning the marks by index is what makes the
// result ascending, and a constant yields an empty list.
std::vector<int> support_of(bdd f) {
    bool in[MAXVAR] = {};
    std::unordered_set<bdd> seen;
    std::vector<bdd> todo{f};
    while (!todo.empty()) {
        const bdd g = todo.back();
        todo.pop_back();
        // A failed insert means the node was expanded before; without this test shared nodes would
        // be walked once per path, which can be exponential.
        if (IS_TERMINAL(g) || !seen.insert(g).second) continue;
        const node& n = node_at(g);
        in[n.value] = true;
        todo.push_back(n.tr);
        todo.push_back(n.fa);
    }
    std::vector<int> vars;
    for (int v = 0; v < MAXVAR; ++v)
        if (in[v]) vars.push_back(v);
    return vars;
}

// Counts inner nodes once each, however often they are shared; constants are left out, so a
// constant has size 0.
int size_of(bdd f) {
    std::unordered_set<bdd> seen;
    std::vector<bdd> todo{f};
    while (!todo.empty()) {
        const bdd g = todo.back();
        todo.pop_back();
        if (IS_TERMINAL(g) || !seen.insert(g).second) continue;
        todo.push_back(node_at(g).tr);
        todo.push_back(node_at(g).fa);
    }
    return static_cast<int>(seen.size());
}

// Computes the share of assignments that satisfy f and scales it by 2 to the power MAXVAR. For a
// single variable the share is (1 + 0) / 2 = 0.5, which gives 2^127 of the 2^128 assignments.
double satcount_of(bdd f) {
    // The fraction of satisfying assignments, so every level counts alike.
    std::unordered_map<bdd, double> memo;
    std::function<double(bdd)> frac = [&](bdd g) -> double {
        if (IS_TERMINAL(g)) return g;
        if (auto it = memo.find(g); it != memo.end()) return it->second;
        // Averaging the branches needs no correction for variables skipped between a node and its
        // child, since a skipped variable leaves the share unchanged.
        const double d = (frac(node_at(g).tr) + frac(node_at(g).fa)) / 2;
        memo.emplace(g, d);
        return d;
    };
    return std::ldexp(frac(f), MAXVAR);
}

std::vector<int> vars_above(int t) {
    std::vector<int> vars;
    // Clamping before adding 1 accepts any int: 2147483647 becomes 127 and yields an empty list
    // without overflow, while -1000 becomes -1 and yields every variable from 0.
    for (int v = std::clamp(t, -1, MAXVAR - 1) + 1; v < MAXVAR; ++v) vars.push_back(v);
    return vars;
}

peer::fn expected_restrict_above(peer::fn f, int t) { return peer::exist(f, vars_above(t)); }

// Splits the support of f into variables to quantify and variables to rename. With support {1, 3,
// 9}, max 5 and both 1 and 3 sent to 4, variable 9 is quantified and the pairs (1,4) and (3,4)
// remain; the repeated target 4 selects substitute.
peer::fn expected_rename(peer::fn f, int max, const std::function<int(int)>& target) {
    std::vector<int> gone;
    std::vector<std::pair<int, int>> pairs;
    for (int x : peer::support(f)) {
        // The test against max comes first, so target is not asked about variables above it.
        const int to = x > max ? -1 : target(x);
        if (to == -1)
            gone.push_back(x);
        else
            pairs.push_back({x, to});
    }
    // Quantifying before renaming matters: a dropped variable may be the target of another, and
    // replace needs every variable still in the function to be part of the map.
    const peer::fn g = peer::exist(f, gone);
    std::vector<int> targets;
    for (const auto& p : pairs) targets.push_back(p.second);
    std::sort(targets.begin(), targets.end());
    const bool one_to_one = std::adjacent_find(targets.begin(), targets.end()) == targets.end();
    // BuDDy's replace refuses to merge variables; a merge goes through bi-implications instead.
    return one_to_one ? peer::replace(g, pairs) : peer::substitute(g, pairs);
}

// ---------------------------------------------------------------------------------------
// Predicate calls

arg int_arg(std::int64_t v) { return {arg::integer, v, {}, {}}; }
arg list_arg(std::vector<std::int64_t> items, std::string tail) {
    return {arg::list, 0, std::move(items), std::move(tail)};
}
arg term_arg(std::string name, std::vector<std::int64_t> args) {
    return {arg::compound, 0, std::move(args), std::move(name)};
}
arg out_arg() { return {arg::out, 0, {}, {}}; }

call_answer call(const std::string& name, const std::vector<arg>& args) {
    using namespace embedded;
    // Built once, on the first call. The first two words filled by sp_main_bdds are read as
    // parallel arrays of stubs and names, and a null stub ends both.
    static const std::unordered_map<std::string, SP_stub> stubs = [] {
        SP_word w[8] = {};
        sp_main_bdds(&w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
        const auto* funcs = reinterpret_cast<const SP_stub*>(w[0]);
        const auto* names = reinterpret_cast<const char* const*>(w[1]);
        std::unordered_map<std::string, SP_stub> m;
        for (int i = 0; funcs[i] != nullptr; ++i) m.emplace(names[i], funcs[i]);
        return m;
    }();
    host& h = the_host();
    term_store& t = h.terms();
    // The mark is taken before any argument is built, so the reset at the end drops the arguments
    // and whatever the call added after them.
    const heap_mark mark = t.mark();
    std::vector<embedded::word> words;
    // Zero stands for a call without an output argument; with several, the last one would be read
    // back.
    embedded::word out = 0;
    for (const arg& a : args) {
        switch (a.k) {
            case arg::integer:
                words.push_back(t.integer(a.value));
                break;
            case arg::list: {
                // The tail "[]" gives a proper list, "_" a partial list ending in a fresh
                // variable, and any other name an improper list ending in that atom.
                embedded::word l = a.tail_or_name == "[]"  ? term_store::atom_word(kNil)
                                   : a.tail_or_name == "_" ? t.variable()
                                                           : t.atom(a.tail_or_name);
                // Cells are built from the last element to the first, because each needs its
                // finished tail: for 3, 5 the cell of 5 comes first, then the cell of 3 around it.
                for (auto it = a.items.rbegin(); it != a.items.rend(); ++it)
                    l = t.compound(kDot, {t.integer(*it), l});
                words.push_back(l);
                break;
            }
            case arg::compound: {
                std::vector<embedded::word> items;
                for (std::int64_t v : a.items) items.push_back(t.integer(v));
                // Without arguments the term is a plain atom, not a compound.
                words.push_back(items.empty() ? t.atom(a.tail_or_name)
                                              : t.compound(t.atom_of(t.atom(a.tail_or_name)), items));
                break;
            }
            case arg::text:
                words.push_back(t.atom(a.tail_or_name));
                break;
            case arg::out:
                words.push_back(out = t.variable());
                break;
        }
    }
    // An unknown predicate name makes at() throw instead of calling a null stub.
    const call_result r = h.call(stubs.at(name), words);
    call_answer answer{call_answer::failure, 0, {}};
    if (r.outcome == call_outcome::success) {
        answer.outcome = call_answer::success;
        // The answer is copied out as an integer or a string before the reset, since the terms
        // themselves do not outlive it.
        if (out != 0) answer.result = t.integer_value(out);
    } else if (r.outcome == call_outcome::error) {
        answer.outcome = call_answer::error;
        answer.error_term = format_term(t, r.error, true);
    }
    // A non-fatal expectation, so the heap is still reset and the answer returned when it fails.
    EXPECT_TRUE(r.stack_intact && r.status_intact)
        << name << " left the term stack or its status word changed";
    t.reset(mark);
    return answer;
}

// ---------------------------------------------------------------------------------------
// The population of one sequence

engine::engine(std::uint64_t s, int seq, int w)
    : r{s * 1000003u + static_cast<std::uint64_t>(seq)}, seed(s), sequence(seq), width(w) {
    // Runs after the initialiser list because random_small already draws from r and reads width.
    for (int i = 0; i < kPopulation; ++i) population_.push_back(random_small());
}

std::vector<int> engine::random_set(int k) {
    std::vector<int> vars;
    // There are just width distinct variables, so a larger k would keep the loop below from
    // ending.
    k = std::min(k, width);
    while (static_cast<int>(vars.size()) < k) {
        const int v = random_var();
        if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
    }
    std::sort(vars.begin(), vars.end());
    return vars;
}

both engine::variable(int v) { return {variableRep(v), peer::var(v)}; }

both engine::random_small() {
    both f{below(2) ? 1u : 0u, peer::constant(false)};
    // Brings BuDDy's side in line with the random constant chosen for ours; from here each step is
    // applied to both.
    f.theirs = peer::constant(f.ours == 1);
    const int clauses = 1 + static_cast<int>(below(4));
    for (int c = 0; c < clauses; ++c) {
        // A cube starts from true and a clause from false, the neutral values of the conjunction
        // and disjunction that add the literals.
        const bool cube = chance(50);
        both k{cube ? 1u : 0u, peer::constant(cube)};
        for (int v : random_set(1 + static_cast<int>(below(5)))) {
            both lit = variable(v);
            // The negative literal is a node whose then-branch is 0 and whose else-branch is 1.
            if (chance(40)) lit = {make_node(v, 0, 1), peer::neg(lit.theirs)};
            k = cube ? both{glb(k.ours, lit.ours), peer::conj(k.theirs, lit.theirs)}
                     : both{lub(k.ours, lit.ours), peer::disj(k.theirs, lit.theirs)};
        }
        f = chance(50) ? both{glb(f.ours, k.ours), peer::conj(f.theirs, k.theirs)}
                       : both{lub(f.ours, k.ours), peer::disj(f.theirs, k.theirs)};
    }
    return f;
}

both engine::pick() { return population_[below(population_.size())]; }

// After eight failed draws it builds a new function, which has at most 4 clauses of 5 literals and
// so at most 20 variables.
both engine::pick_with_support_at_most(int max_support) {
    for (int tries = 0; tries < 8; ++tries) {
        const both b = pick();
        if (static_cast<int>(support_of(b.ours).size()) <= max_support) return b;
    }
    return random_small();
}

std::string engine::where(const std::string& what) const {
    std::ostringstream s;
    s << what << "\n  at operation " << operations << " of sequence " << sequence << " (width " << width
      << "); rerun with BDDS_SEED=" << seed;
    return s.str();
}

// A pair that disagrees is reported and kept out of the population; otherwise later operations
// would build on it and report the same difference again.
void engine::check(const std::string& what, bdd ours, peer::fn theirs) {
    ++operations;
    const std::string why = compare(ours, theirs);
    if (!why.empty()) {
        ++mismatches;
        ADD_FAILURE() << where(what) << "\n  " << why << "\n  satisfying assignments: ours "
                      << satcount_of(ours) << ", BuDDy's " << peer::satcount(theirs) << "; nodes: ours "
                      << size_of(ours) << ", BuDDy's " << peer::nodecount(theirs);
        return;
    }
    const int size = size_of(ours);
    largest = std::max(largest, size);
    admit({ours, theirs}, size);
}

void engine::check_call(const std::string& what, const call_answer& a, peer::fn theirs) {
    // The bound integer is the node number of the result. Failure and error go to check_text
    // instead, so they count as one operation and one mismatch.
    if (a.outcome == call_answer::success) return check(what, static_cast<bdd>(a.result), theirs);
    check_text(what, a.outcome == call_answer::error ? a.error_term : "false.", "success");
}

void engine::check_value(const std::string& what, std::int64_t ours, std::int64_t theirs) {
    ++operations;
    if (ours != theirs) {
        ++mismatches;
        ADD_FAILURE() << where(what) << "\n  ours " << ours << ", BuDDy's " << theirs;
    }
}

void engine::check_text(const std::string& what, const std::string& ours, const std::string& expected) {
    ++operations;
    if (ours != expected) {
        ++mismatches;
        ADD_FAILURE() << where(what) << "\n  ours: " << ours << "\n  expected: " << expected;
    }
}

void engine::admit(const both& b, int size) {
    if (size > kAdmitNodes) return;
    // Constants crowd a population out quickly; replace them with fresh functions instead.
    if (IS_TERMINAL(b.ours)) {
        // A constant result itself is not stored: in 70 of 100 cases a random slot gets a new
        // function, otherwise nothing changes.
        if (chance(70)) population_[below(population_.size())] = random_small();
        return;
    }
    // Overwriting a random slot keeps the population size fixed and may evict one of the operands
    // that led to this result.
    population_[below(population_.size())] = b;
}

std::string show_list(const std::vector<int>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}

}  // namespace bdds::differential
