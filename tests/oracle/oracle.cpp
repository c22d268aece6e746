/*
 * Gives tests a second way to reach each answer: BDDs are walked one assignment at a time into
 * truth tables, and tables are turned back into BDDs node by node. Random expressions carry a
 * table computed by plain Boolean operations beside the BDD, so the two can be compared. The
 * random helpers take their draws from the rng passed in, so the same state and arguments repeat
 * the same choices.
 */
#include "oracle/oracle.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace bdds::oracle {

std::uint64_t rng::next() {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Base 0 lets the variable hold decimal, 0x hexadecimal or 0-prefixed octal. Text that does not
// start with a number gives seed 0, not the fallback.
std::uint64_t test_seed(std::uint64_t fallback) {
    const char* s = std::getenv("BDDS_SEED");
    return s != nullptr && *s != '\0' ? std::strtoull(s, nullptr, 0) : fallback;
}

// Follows a single path, so value_of is asked only about the variables tested on it.
bool eval(bdd f, const std::function<bool(int)>& value_of) {
    while (!IS_TERMINAL(f)) {
        const node& n = node_at(f);
        f = value_of(n.value) ? n.tr : n.fa;
    }
    return f == 1;
}

table truth_table(bdd f, const std::vector<int>& vars) {
    table t(std::size_t{1} << vars.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = eval(f, [&](int v) {
            for (std::size_t j = 0; j < vars.size(); ++j)
                if (vars[j] == v) return ((i >> j) & 1) != 0;
            return false;
        });
    }
    return t;
}

namespace {
// Rows [first, first + 2^(k-j)) of t, where vars[j..k-1] are still free.
bdd build(const table& t, const std::vector<int>& vars, std::size_t j, std::size_t row) {
    if (j == vars.size()) return t[row] ? 1 : 0;
    // Bit j of row is still 0 here, so the else branch keeps row and the then branch sets the bit.
    // With vars {3, 70}, the else side of 3 covers rows 0 and 2 and the then side rows 1 and 3.
    // Ascending vars keep each child's variables after its parent's.
    bdd e = build(t, vars, j + 1, row);
    bdd th = build(t, vars, j + 1, row | (std::size_t{1} << j));
    return make_node(vars[j], th, e);
}
}  // namespace

bdd from_table(const table& t, const std::vector<int>& vars) { return build(t, vars, 0, 0); }

std::vector<int> first_vars(int k) {
    std::vector<int> v(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

// The set makes the result distinct and ascending. k must not exceed MAXVAR, or the loop could
// never fill it.
std::vector<int> random_vars(rng& r, int k) {
    std::set<int> s;
    while (static_cast<int>(s.size()) < k) s.insert(static_cast<int>(r.below(MAXVAR)));
    return {s.begin(), s.end()};
}

table random_table(rng& r, int k) {
    table t(std::size_t{1} << k);
    const std::uint64_t density = 1 + r.below(15);  // out of 16
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = r.below(16) < density;
    return t;
}

table map_table(const table& a, const table& b, const std::function<bool(bool, bool)>& op) {
    table t(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) t[i] = op(a[i], b[i]);
    return t;
}

// Both rows of a pair get the same value, so the table keeps its size but no longer depends on
// vars[pos]. For pos = 1, rows 0 and 2 both become t[0] || t[2].
table exists_table(const table& t, int pos) {
    table out(t.size());
    const std::size_t bit = std::size_t{1} << pos;
    for (std::size_t i = 0; i < t.size(); ++i) out[i] = t[i | bit] || t[i & ~bit];
    return out;
}

std::string show(const table& t) {
    std::string s;
    for (bool b : t) s += b ? '1' : '0';
    return s;
}

std::pair<bdd, table> random_expression(rng& r, const std::vector<int>& vars, int depth) {
    const std::size_t rows = std::size_t{1} << vars.size();
    if (depth == 0 || r.below(8) == 0) {
        switch (r.below(8)) {
            case 0:
                return {1, table(rows, true)};
            case 1:
                return {0, table(rows, false)};
            default: {
                const std::size_t j = r.below(vars.size());
                table t(rows);
                for (std::size_t i = 0; i < rows; ++i) t[i] = ((i >> j) & 1) != 0;
                return {variableRep(vars[j]), t};
            }
        }
    }
    auto [f, tf] = random_expression(r, vars, depth - 1);
    auto [g, tg] = random_expression(r, vars, depth - 1);
    switch (r.below(5)) {
        case 0:
            return {glb(f, g), map_table(tf, tg, [](bool a, bool b) { return a && b; })};
        case 1:
            return {lub(f, g), map_table(tf, tg, [](bool a, bool b) { return a || b; })};
        case 2:
            return {implies(f, g), map_table(tf, tg, [](bool a, bool b) { return !a || b; })};
        case 3:
            // Negation needs one operand, so tf is passed twice and the second value ignored.
            return {implies(f, 0), map_table(tf, tf, [](bool a, bool) { return !a; })};
        default: {
            auto [h, th] = random_expression(r, vars, depth - 1);
            table t(rows);
            for (std::size_t i = 0; i < rows; ++i) t[i] = tf[i] ? tg[i] : th[i];
            return {ite(f, g, h), t};
        }
    }
}

std::uint64_t count_rows(bdd f, const std::vector<int>& vars) {
    const table t = truth_table(f, vars);
    return static_cast<std::uint64_t>(std::count(t.begin(), t.end(), true));
}

std::vector<bdd> make_new_nodes(int count) {
    std::vector<bdd> below = {0, 1}, made;
    for (int v = 127; static_cast<int>(made.size()) < count; --v) {
        // Taken before the loops because below grows inside them: children must come from earlier
        // rounds, whose variables are larger. Variable 127 has 2 candidates and gives 2 nodes, 126
        // has 4 and gives 12, and 125 has 16 and gives up to 240.
        const std::size_t n = below.size();
        for (std::size_t t = 0; t < n; ++t)
            for (std::size_t e = 0; e < n && static_cast<int>(made.size()) < count; ++e) {
                if (t == e) continue;
                const int before = nodes_in_use();
                const bdd r = make_node(v, below[t], below[e]);
                if (nodes_in_use() != before + 1) std::abort();  // not new: the store is broken
                made.push_back(r);
                below.push_back(r);
            }
    }
    return made;
}

}  // namespace bdds::oracle
