// Renaming through integer maps: renameArray rebuilds f bottom-up, joining the mapped
// children with the single-variable if-then-else ite_var (its one-sided forms ite_var_g and
// ite_var_h only add their precondition); reverseRenameArray, bdd_tagging and
// bdd_rename_apart build a map and call it. renameArray remembers per node within a call,
// since the map and the bound are fixed for the call. The host checks its maps with
// check_rename_targets / check_reverse_rename before any node is made; the core trusts them.
#include <algorithm>

#include "projection/projection.hpp"
#include "store/memo.hpp"

namespace bdds {

std::int32_t rename_mapping[MAXVAR];

word ite_var_slot(const cache_key<3>& k) { return cache_slot(k[0] + k[1] + 2 * k[2]); }
computed_cache<3, bdd, ite_var_slot> ite_var_computed_cache{"ite_var_computed_cache"};

namespace {

bdd rename_node(bdd f, int max, const std::int32_t map[], node_memo& memo);

// The terminal cases and the memo probe sit at the call, so a child that is its own result
// costs no call.
inline bdd rename_rec(bdd f, int max, const std::int32_t map[], node_memo& memo) {
    if (IS_TERMINAL(f)) return f;          // constants keep no variables
    if (node_at(f).value > max) return 1;  // all of them projected out; a node is satisfiable
    bdd r;
    return memo.find(f, r) ? r : rename_node(f, max, map, memo);
}

// f: a node testing max or a smaller variable, not in the memo yet.
bdd rename_node(bdd f, int max, const std::int32_t map[], node_memo& memo) {
    const node& n = node_at(f);
    const int m = map[n.value];
    const bdd e = rename_rec(n.fa, max, map, memo);
    const bdd t = rename_rec(n.tr, max, map, memo);
    const bdd r = m == -1 ? lub(t, e) : ite_var(m, t, e);
    memo.put(f, r);
    return r;
}

void support_rec(bdd f, int max, bitset& vars, node_memo& seen) {
    bdd unused;
    while (!IS_TERMINAL(f) && node_at(f).value <= max && !seen.find(f, unused)) {
        seen.put(f, 1);
        const node& n = node_at(f);
        bitset_add(vars, n.value);
        support_rec(n.fa, max, vars, seen);
        f = n.tr;
    }
}

inline bool is_target(std::int64_t m) { return m == -1 || is_variable(m); }

// bdd_rename_apart's results across calls, for the life of the store (nine calls in ten of a
// recorded Pos analysis repeat an earlier one): a store only grows until initRep, so an entry
// of the current generation is what the renaming would return again, with no node made.
// Direct-mapped, the key (f, bound, offset) compared in full; only calls that passed the check
// are entered.
struct rename_apart_result {
    std::uint32_t generation;
    bdd f;
    std::int32_t max, offset;
    bdd result;
};
// One slot where every computed cache has one (the collision-testing build).
constexpr int kRenameApartResultsLog = COMPUTED_TABLE_SIZE == 1 ? 0 : 14;
rename_apart_result rename_apart_results[std::size_t{1} << kRenameApartResultsLog];

rename_apart_result& rename_apart_entry(bdd f, int max, int offset) {
    const std::uint64_t key = (std::uint64_t{f} << 32 | static_cast<std::uint32_t>(offset)) ^
                              (static_cast<std::uint64_t>(static_cast<std::uint32_t>(max)) << 20);
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return rename_apart_results[kRenameApartResultsLog == 0 ? 0 : h >> ((64 - kRenameApartResultsLog) % 64)];
}

}  // namespace

bitset support_up_to(bdd f, int max) {
    bitset vars = emptyset;
    node_memo seen;
    support_rec(f, max, vars, seen);
    return vars;
}

bdd renameArray(bdd f, int max, const std::int32_t map[]) {
    if (IS_TERMINAL(f)) return f;
    if (node_at(f).value > max) return 1;
    node_memo memo;  // a new epoch: f is in no memo yet
    return rename_node(f, max, map, memo);
}

// One rule for every case: split g and h on the smallest of v and their tops. At v the node
// takes g's then-side and h's else-side; above v both sides recurse.
bdd ite_var(int v, bdd g, bdd h) {
    if (g == h) return g;  // (v ∧ g) ∨ (¬v ∧ g) = g
    const int lg = level(g), lh = level(h);
    if (v <= lg && v <= lh) return make_node(v, cofactors_at(g, lg, v).f1, cofactors_at(h, lh, v).f0);

    const cache_key<3> k{static_cast<word>(v), g, h};
    auto& e = ite_var_computed_cache.probe(k);
    if (e.holds(k)) return e.result;

    const auto [top, at, g1, g0, h1, h0] = split(g, h);  // top < v
    const bdd else_side = ite_var(v, g0, h0);
    const bdd then_side = ite_var(v, g1, h1);
    const bdd r = is_node(then_side, else_side, g1, g0)   ? g
                  : is_node(then_side, else_side, h1, h0) ? h
                                                          : make_node(top, then_side, else_side);

    ite_var_computed_cache.store(e, k, r);
    return r;
}

bdd ite_var_g(int v, bdd g, bdd h) {
    BDDS_ASSERT(IS_TERMINAL(g) || v < node_at(g).value, "IS_TERMINAL(g) || f < g->value");
    return ite_var(v, g, h);
}

bdd ite_var_h(int v, bdd g, bdd h) {
    BDDS_ASSERT(IS_TERMINAL(h) || v < node_at(h).value, "IS_TERMINAL(h) || f < h->value");
    return ite_var(v, g, h);
}

bdd reverseRenameArray(bdd f, int n, const std::int32_t list[]) {
    std::int32_t inverse[MAXVAR];
    std::fill(inverse, inverse + MAXVAR, -1);
    int max = -1;
    for (int i = 1; i <= n; ++i) {
        if (!is_variable(list[i])) continue;  // names no variable of any function
        inverse[list[i]] = i;
        max = std::max(max, static_cast<int>(list[i]));
    }
    return renameArray(f, max, inverse);
}

bool check_rename_targets(bdd f, int max, const std::int32_t map[], std::int64_t& culprit) {
    const bitset vars = support_up_to(f, max);
    for (int x = 0; x < MAXVAR && x <= max; ++x)
        if (bitset_member(vars, x) && !is_target(map[x])) {
            culprit = map[x];
            return false;
        }
    return true;
}

bool check_reverse_rename(bdd f, int n, const std::int32_t list[], std::int64_t& culprit) {
    std::int64_t position[MAXVAR];
    std::fill(position, position + MAXVAR, -1);
    for (int i = 1; i <= n; ++i) {
        if (!is_variable(list[i])) {
            culprit = list[i];
            return false;
        }
        position[list[i]] = i;
    }
    const bitset vars = support_up_to(f, MAXVAR - 1);
    for (int x = 0; x < MAXVAR; ++x)
        if (bitset_member(vars, x) && !is_target(position[x])) {  // a position above 127
            culprit = position[x];
            return false;
        }
    return true;
}

bdd bdd_tagging(bdd f) {
    if (bitset_member(support_up_to(f, 64), 64)) throw input_error{input_fault::domain_bdd_variable, 64 + 64};
    for (int i = 64; i >= 0; --i) rename_mapping[i] = i + 64;
    return renameArray(f, 64, rename_mapping);
}

bdd bdd_rename_apart(bdd f, int n, int offset) {
    const int max = std::min(n, MAXVAR - 1);  // the map has one entry per variable
    rename_apart_result& e = rename_apart_entry(f, max, offset);
    const bool known = e.generation == store_generation && e.f == f && e.max == max && e.offset == offset;
    if (!known) {
        const bitset vars = support_up_to(f, max);
        for (int i = 0; i <= max; ++i) {
            const std::int64_t target = std::int64_t{i} + offset;
            if (bitset_member(vars, i) && !is_target(target))
                throw input_error{input_fault::domain_bdd_variable, target};
        }
    }
    for (int i = max; i >= 0; --i) {
        const std::int64_t target = std::int64_t{i} + offset;
        rename_mapping[i] = is_target(target) ? static_cast<std::int32_t>(target) : -1;  // -1: never read
    }
    if (known) return e.result;
    const bdd r = renameArray(f, max, rename_mapping);
    e = {store_generation, f, max, offset, r};
    return r;
}

}  // namespace bdds
