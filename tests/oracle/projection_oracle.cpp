/*
 * Judges projection, renaming and entailment by going through table rows, without calling the BDD
 * operations being checked. Tables here carry no variable list of their own, so callers must pass
 * the list that matches; widen and union_vars bring two tables over different lists to a common
 * one before they are compared. The builders at the end make their BDDs bottom-up with make_node,
 * from the largest variable to the smallest, since a child must exist before its parent.
 */
#include "oracle/projection_oracle.hpp"

#include <algorithm>
#include <cstddef>

namespace bdds::oracle {

// Each pass leaves the table's size and columns as they were, so j stays a valid position for the
// next one.
table exists_above(const table& t, const std::vector<int>& vars, std::int64_t thresh) {
    table out = t;
    for (std::size_t j = 0; j < vars.size(); ++j)
        if (vars[j] > thresh) out = exists_table(out, static_cast<int>(j));
    return out;
}

table exists_var(const table& t, const std::vector<int>& vars, std::int64_t v) {
    for (std::size_t j = 0; j < vars.size(); ++j)
        if (vars[j] == v) return exists_table(t, static_cast<int>(j));
    return t;
}

function_table rename_table(const table& t, const std::vector<int>& vars, std::int64_t max,
                            const std::vector<int>& map) {
    function_table out;
    for (int x : vars)
        if (x <= max && map[static_cast<std::size_t>(x)] != -1)
            out.vars.push_back(map[static_cast<std::size_t>(x)]);
    std::sort(out.vars.begin(), out.vars.end());
    out.vars.erase(std::unique(out.vars.begin(), out.vars.end()), out.vars.end());
    out.t.assign(std::size_t{1} << out.vars.size(), false);
    // Each true row marks the target row it maps to, and nothing clears a mark, so dropped
    // variables are quantified away by rows meeting in one target. If variables 1 and 2 both map
    // to 5, row 0 marks target 0, row 3 marks target 1, and rows 1 and 2 are skipped because their
    // merged values differ.
    for (std::size_t row = 0; row < t.size(); ++row) {
        if (!t[row]) continue;
        // The row of the target variables that this assignment gives, if its merges agree.
        std::vector<int> value(out.vars.size(), -1);
        bool agree = true;
        for (std::size_t j = 0; j < vars.size() && agree; ++j) {
            const int x = vars[j];
            if (x > max || map[static_cast<std::size_t>(x)] == -1) continue;
            const std::size_t k = static_cast<std::size_t>(
                std::lower_bound(out.vars.begin(), out.vars.end(), map[static_cast<std::size_t>(x)]) -
                out.vars.begin());
            const int bit = static_cast<int>((row >> j) & 1);
            // -1 means not yet set: the first variable sent to this target fixes its value and
            // later ones must match it.
            if (value[k] == -1) value[k] = bit;
            agree = value[k] == bit;
        }
        if (!agree) continue;
        std::size_t target = 0;
        // No -1 is left at this point, because each target came from some listed variable and the
        // loop above visited them all.
        for (std::size_t k = 0; k < value.size(); ++k) target |= static_cast<std::size_t>(value[k]) << k;
        out.t[target] = true;
    }
    return out;
}

// Every variable of from must occur in to. With from {3} and to {1, 3}, pos[0] is 1, so rows 0 and
// 1 read t[0] and rows 2 and 3 read t[1].
table widen(const table& t, const std::vector<int>& from, const std::vector<int>& to) {
    std::vector<std::size_t> pos(from.size());
    for (std::size_t j = 0; j < from.size(); ++j)
        pos[j] = static_cast<std::size_t>(std::find(to.begin(), to.end(), from[j]) - to.begin());
    table out(std::size_t{1} << to.size());
    for (std::size_t row = 0; row < out.size(); ++row) {
        std::size_t small = 0;
        for (std::size_t j = 0; j < from.size(); ++j) small |= ((row >> pos[j]) & 1) << j;
        out[row] = t[small];
    }
    return out;
}

// Both lists must be ascending, as std::set_union requires; a variable in both appears once.
std::vector<int> union_vars(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> u;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(u));
    return u;
}

std::vector<int> support(const table& t, const std::vector<int>& vars) {
    std::vector<int> out;
    for (std::size_t j = 0; j < vars.size(); ++j) {
        const std::size_t bit = std::size_t{1} << j;
        // Flipping bit j pairs rows that differ in vars[j] alone, so one unequal pair proves
        // dependence.
        for (std::size_t row = 0; row < t.size(); ++row)
            if (t[row] != t[row ^ bit]) {
                out.push_back(vars[j]);
                break;
            }
    }
    return out;
}

bool entails(const table& t, const std::vector<int>& vars, std::int64_t v) {
    const auto at = std::find(vars.begin(), vars.end(), v);
    for (std::size_t row = 0; row < t.size(); ++row) {
        if (!t[row]) continue;
        if (at == vars.end() || ((row >> (at - vars.begin())) & 1) == 0) return false;
    }
    return true;
}

table iff_table(int v, const std::vector<int>& elems, const std::vector<int>& vars) {
    auto bit = [&](std::size_t row, int x) {
        return ((row >> (std::find(vars.begin(), vars.end(), x) - vars.begin())) & 1) != 0;
    };
    table out(std::size_t{1} << vars.size());
    for (std::size_t row = 0; row < out.size(); ++row) {
        // With no element other than v the conjunction stays true, and the result is v itself.
        bool conj = true;
        for (int e : elems)
            if (e != v) conj = conj && bit(row, e);
        out[row] = bit(row, v) == conj;
    }
    return out;
}

bdd parity(int first, int count, bool odd) {
    bdd odd_f = 0, even_f = 1;  // of the variables below the current one
    for (int v = first + count - 1; v >= first; --v) {
        // Both new nodes need both old functions, so odd_f is replaced only after even_f has been
        // built. A count of 0 gives 0 for odd and 1 for even.
        const bdd o = make_node(v, even_f, odd_f);
        even_f = make_node(v, odd_f, even_f);
        odd_f = o;
    }
    return odd ? odd_f : even_f;
}

bdd pair_chain(int first, const std::vector<int>& pairs) {
    bdd r = 1;
    // Runs from the last pair back so that r tests only larger variables than a. With first = 10,
    // index 2 links variables 14 and 15.
    for (auto i = pairs.rbegin(); i != pairs.rend(); ++i) {
        const int a = first + 2 * *i;
        r = make_node(a, make_node(a + 1, r, 0), make_node(a + 1, 0, r));
    }
    return r;
}

bdd count_mod(int first, int count, int m, int r) {
    std::vector<bdd> level(static_cast<std::size_t>(m));  // by the count so far, modulo m
    for (int c = 0; c < m; ++c) level[static_cast<std::size_t>(c)] = c == r ? 1 : 0;
    for (int v = first + count - 1; v >= first; --v) {
        // A separate vector is needed because the last count wraps round: for m = 3, c = 2 reads
        // level[0], which an update in place would already have replaced.
        std::vector<bdd> above(level.size());
        for (int c = 0; c < m; ++c)
            above[static_cast<std::size_t>(c)] = make_node(v, level[static_cast<std::size_t>((c + 1) % m)],
                                                           level[static_cast<std::size_t>(c)]);
        level = above;
    }
    // Counting starts from zero true variables. r must lie in 0..m-1, or no starting entry is 1
    // and the result is false.
    return level[0];
}

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

}  // namespace bdds::oracle
